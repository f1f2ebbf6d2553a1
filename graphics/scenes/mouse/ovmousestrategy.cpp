#include "graphics/scenes/mouse/ovmousestrategy.h"

#include "moc_ovmousestrategy.cpp"
