/*
 * Gives the abstract row interface its out-of-line virtual destructor.
 */
#include "preview/PopupItemList.h"

PopupItemList::~PopupItemList() = default;
