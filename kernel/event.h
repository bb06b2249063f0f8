// Event buffers: time-ordered rings of (time, magnitude) events carried by
// every element of class "buffer".
#pragma once

#include "kernel/kernel.h"
#include "kernel/buffer_struct.h"

inline constexpr int BUFFER_WRAP = 0;
inline constexpr int BUFFER_EXPAND = 1;

extern int DEBUG_ExpandBuffer;
extern int DEBUG_IncrementEnd;
extern int DEBUG_InsertEvent;
extern int DEBUG_AppendEvent;
extern int DEBUG_PutEvent;
extern int DEBUG_GetEventList;

int BufferCreate(Buffer* buffer);
int BufferCopy(Buffer* buffer, Action* action);
void DeleteBuffer(Buffer* buffer);
void ClearBuffer(Buffer* buffer);
int ResetBuffer(Buffer* buffer);
int AddEventBuffer(Buffer* buffer, int n);
int ExpandBuffer(Buffer* buffer, int n);
void IncrementEnd(Buffer* buffer, int mode);
int PutEvent(Buffer* buffer, int mode, double value);
int InsertEvent(Buffer* buffer, const Event* event, int mode);
int AppendEvent(Buffer* buffer, const Event* event, int mode);
void ReplaceEvent(Buffer* buffer, const Event* src, Event* dst);
Event* PreviousEvent(Buffer* buffer, int k);
Event* FindEvent(Buffer* buffer, double time);
int GetEventList(Buffer* buffer, float* times, int max, double t, double window);

// Frees the event array (DELETE of buffer object types); the element stays.
void FreeBufferEvents(Buffer* buffer);

// Slots of the buffer's array as allocated here, whatever its `size` field
// says now (setfield can change that); -1 for an array made elsewhere.
int BufferCapacity(const Buffer* buffer);

int do_insert_event(int argc, char** argv);  // putevent "int"
