// The widget set's thin layer over the X Toolkit Intrinsics: the one display
// connection and application context of the process, the event-loop job, the
// top-level shells of forms and the widget set's own messages.
#pragma once

#include <X11/Intrinsic.h>

// Opens the display once (a failed open may be retried by a later call),
// sets up colours and cursors and adds the event loop to the shell's jobs.
void ZkInitialize();
// Dispatches every pending X event; never waits. Always 0.
int ZkEventLoop();
// Dispatches at most one event; with more than n queued it discards them all
// and answers 0, else it answers the count seen before dispatching.
int ZkEventStep(int n);
XtAppContext ZkAppContext();
// nullptr means the program runs without X: no widget is ever created.
Display* ZkDisplay();
// "Zanto: " + the formatted text + newline on standard error; the character
// count printed. Texts from outside always go in as arguments of "%s".
int ZkError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int _ZkPrintToStderr(const char* text);
// A new unmapped 300 x 300 shell at (0, 0) on the colour set-up's visual;
// the first one loads the default colour scale. The name is not used.
Widget ZkCreateTopLevelShell(const char* name);
// Asks the window manager to honour (x, y) as a user-chosen position.
void ZaWMPositionHack(Widget shell, int x, int y);

// The job the start-up adds (the job table calls functions without result):
// during a run it dispatches events only every few milliseconds of wall time.
void ZkEventLoopJob();
// Drawing done by clocked gadgets: flushed at once outside a run; during a
// run at most once per frame of the screen, and the rest when the run ends.
void ZkFlushSoon(Display* display);
void ZkFlushPending();
// X errors are reported once per kind and request; this tells how often
// each came again since ("... repeated N times") and starts counting anew.
// Run when a run ends and between the event job's passes outside a run.
void ZkReportRepeatedErrors();
