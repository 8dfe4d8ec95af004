// The console types of the script engine core: the ids through which declared fields and
// bound variables name them. Each id is set when its descriptor registers, before main.
//
//   type            native value                    text
//   TypeString      StringTableEntry (any case)     the text
//   TypeCaseString  StringTableEntry (exact case)   the text
//   TypeFilename    StringTableEntry, path expanded the expanded path
//   TypeS8          U8 (low 8 bits)                 "%d", 0..255
//   TypeU32         U32                             "%u"
//   TypeS32         S32                             "%d"
//   TypeF32         F32                             "%g"
//   TypeBool        U8 holding 0 or 1               "1" or "0"
//   TypeS32Vector   Vector<S32>                     "%d" words
//   TypeF32Vector   Vector<F32>                     "%g" words
//   TypeBoolVector  Vector<U8>                      "1" and "0" words
//   TypeEnum        S32 named by an EnumTable       the label
//   TypeFlag        U32 bits of the flag mask       "true" or "false"
//   TypeColorF      F32 red, green, blue, alpha     "%g %g %g %g"
//   TypeColorI      U8 red, green, blue, alpha      "%d %d %d %d"
//   TypeSimObjectPtr  SimObject* (by name, id, path) the name, or the id when unnamed
//   TypeSimObjectName SimObject* (by name, id, path) the name, or "" when unnamed
//
// The datablock pointer types are declared with their classes (dataBlockPtrType.h).
#pragma once

#include "platform/types.h"

extern S32 TypeString;
extern S32 TypeCaseString;
extern S32 TypeFilename;
extern S32 TypeS8;
extern S32 TypeU32;
extern S32 TypeS32;
extern S32 TypeF32;
extern S32 TypeBool;
extern S32 TypeS32Vector;
extern S32 TypeF32Vector;
extern S32 TypeBoolVector;
extern S32 TypeEnum;
extern S32 TypeFlag;
extern S32 TypeColorF;
extern S32 TypeColorI;
extern S32 TypeSimObjectPtr;
extern S32 TypeSimObjectName;
