// Script actions and script-defined object types: actions answered by a
// script function on single elements (addaction, deleteaction), new object
// types made from a shaped element (addobject) or from a struct and a
// handler by name (do_add_object), the default field values of a type's
// prototype (setdefault, getdefault) and its environment variables.
#pragma once

struct element_type;
struct object_type;

// The number the next action name that a script adds to an element gets
// (10000 at start-up; numbers are never reused).
extern int nextActionNumber;

int UpdateActionObjects(object_type* object);
int DeleteActionFromObject(object_type* object, const char* actionname);
int ActionIsPermanent(object_type* object, const char* actionname);

char* getobjenv(object_type* object, const char* variable);
int SetElementEnv(element_type* element, const char* variable, const char* value);

int do_add_action(int argc, char** argv);        // addaction "int"
int do_delete_action(int argc, char** argv);     // deleteaction "int"
void do_add_extobject(int argc, char** argv);    // addobject "void"
int do_setdefault(int argc, char** argv);        // setdefault "int"
char* do_getdefault(int argc, char** argv);      // getdefault "char*"
int do_add_object(int argc, char** argv);        // by name only
int do_setobjenv(int argc, char** argv);         // by name only
char* do_getobjenv(int argc, char** argv);       // by name only
char* do_getelementenv(int argc, char** argv);   // (no command word)
int do_setelementenv(int argc, char** argv);     // (no command word)
