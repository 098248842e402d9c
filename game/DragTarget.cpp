/*
 * Only sets the type name; subclasses supply pickUp and drop.
 */
#include "DragTarget.h"

DragTarget::DragTarget() { setType("DragTarget"); }
