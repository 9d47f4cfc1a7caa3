/*
 * Answers the dialog from the values the worker last stored.
 */
#include "ui/controls/XNewProgressHelper.h"

float XNewProgressHelper::xNewProgressCycleRatio(XNewProgress*) { return cycleRatio(); }
bool XNewProgressHelper::xNewProgressMustAbort(XNewProgress*) { return mustAbort(); }
