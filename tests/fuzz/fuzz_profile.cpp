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
    // A value that could not be read is written in the form of the value it was read as, so the first save
    // may differ from the file; from then on a save changes nothing.
    const std::unique_ptr<OvProfile> reloaded(OvProfile::fromFile(copy));
    require(reloaded != nullptr, "a saved profile loads again");
    const QString second = OvFuzz::writeFile(QStringLiteral("profile-second.xml"), {});
    require(reloaded->saveToFile(second), "a loaded profile saves again");
    const std::unique_ptr<OvProfile> again(OvProfile::fromFile(second));
    require(again != nullptr, "a profile saved twice loads again");
    const QString third = OvFuzz::writeFile(QStringLiteral("profile-third.xml"), {});
    require(again->saveToFile(third), "a profile saved twice saves again");
    require(OvFuzz::readFile(second) == OvFuzz::readFile(third), "saving what was saved changes nothing");
    return 0;
}
