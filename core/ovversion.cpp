/*
 * Gives callers OV_VERSION_STR through a function, as a C string.
 */
#include "core/ovversion.h"

const char *Ov::version()
{
    return OV_VERSION_STR;
}
