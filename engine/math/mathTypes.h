// The console types of the math value types: the ids through which declared fields and
// bound variables name them. Each id is set when its descriptor registers, before main.
//
//   type                native value                         text
//   TypePoint2I         Point2I                              "x y" ("%d")
//   TypePoint2F         Point2F                              "x y" ("%g")
//   TypePoint3F         Point3F                              "x y z"
//   TypePoint4F         Point4F                              "x y z w"
//   TypeRectI           RectI                                "x y width height" ("%d")
//   TypeRectF           RectF                                "x y width height"
//   TypeMatrixPosition  Matrix44F: translation, element 15   "x y z", or "x y z w" when w != 1
//   TypeMatrixRotation  Matrix44F: rotation part             "ax ay az angle" (degrees)
//   TypeBox3F           Box3F                                "xMin yMin zMin xMax yMax zMax"
#pragma once

#include "platform/types.h"

extern S32 TypePoint2I;
extern S32 TypePoint2F;
extern S32 TypePoint3F;
extern S32 TypePoint4F;
extern S32 TypeRectI;
extern S32 TypeRectF;
extern S32 TypeMatrixPosition;
extern S32 TypeMatrixRotation;
extern S32 TypeBox3F;
