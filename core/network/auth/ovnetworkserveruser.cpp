/*
 * Copies and compares users field by field; the copy constructor runs the assignment, so a new
 * field to carry over belongs there and in the comparison.
 */
#include "core/network/auth/ovnetworkserveruser.h"

OvNetworkServerUser::OvNetworkServerUser(const OvNetworkServerUser &other)
{
    *this = other;
}

OvNetworkServerUser &OvNetworkServerUser::operator=(const OvNetworkServerUser &other)
{
    name = other.name;
    password = other.password;
    comment = other.comment;
    level = other.level;
    return *this;
}

bool OvNetworkServerUser::operator==(const OvNetworkServerUser &other) const
{
    return name == other.name && password == other.password && comment == other.comment && level == other.level;
}
