// Loads a profile, expands its channel definitions into a channel tree, and saves and loads it again.

#include "core/sweep/profiles/ovprofile.h"
#include "data/channels/ovchannelinfo.h"
#include "tests/fuzz/fuzzsupport.h"

#include <memory>

namespace {

using OvFuzz::require;

int nodes(const OvChannelInfo &node)
{
    int count = 1;
    for (int row = 0; row < node.childCount(); ++row)
        count += nodes(*node.child(row));
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OvFuzz::initialize();
    const QString path = OvFuzz::writeFile(QStringLiteral("profile.xml"), OvFuzz::bytesOf(data, size));
    const std::unique_ptr<OvProfile> profile(OvProfile::fromFile(path));
    if (!profile)
        return 0;

    OvChannelInfo channels;
    OvChannelInfo::fromProfile(profile.get(), &channels, true, true);
    for (int row = 0; row < channels.childCount(); ++row)
        require(channels.child(row)->row() == row, "every channel knows its row");
    // A definition expands to a bounded number of channels, whatever its count says.
    require(nodes(channels) <= 4'000'000, "the channel tree stays within its bound");

    const QString copy = OvFuzz::writeFile(QStringLiteral("profile-copy.xml"), {});
    if (!profile->saveToFile(copy))
        return 0;
    const std::unique_ptr<OvProfile> reloaded(OvProfile::fromFile(copy));
    require(reloaded != nullptr, "a saved profile loads again");
    const QString second = OvFuzz::writeFile(QStringLiteral("profile-second.xml"), {});
    require(reloaded->saveToFile(second), "a loaded profile saves again");
    require(OvFuzz::readFile(copy) == OvFuzz::readFile(second), "saving what was loaded changes nothing");
    return 0;
}
