/*
 * Builds icons from a module's icon group resources and hands them out as shared handles. LoadIcon
 * looks in its cache first and calls loadIconResource only on a miss, which finds and parses the
 * group, picks the entry for the wanted size and decodes every image. Any failing step abandons
 * the whole icon; LoadIcon then logs the message and returns null without caching anything, so the
 * next call tries again. The cache owns the icons, so callers must not delete them.
 */
#include "platform/win/Icon.h"

#include "platform/win/IconResource.h"
#include "platform/win/ResourceTable.h"
#include "platform/win/WinUser.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QtDebug>

#include <map>
#include <utility>

namespace win {

namespace {

const ResourceName kIconType = ResourceName::fromOrdinal(3);
const ResourceName kGroupIconType = ResourceName::fromOrdinal(14);

std::string describe(const IconGroupEntry& entry) {
    const auto dimension = [](BYTE value) { return std::to_string(value == 0 ? 256 : value); };
    return "image #" + std::to_string(entry.iconId) + " (" + dimension(entry.width) + " x " +
           dimension(entry.height) + ")";
}

} // namespace

Expected<std::unique_ptr<Icon>> loadIconResource(const Module& module, const ResourceName& name,
                                                 QSize size) {
    const std::string prefix = "icon group " + name.toString() + ": ";
    const ResourceEntry* groupEntry = module.resources().find(kGroupIconType, name);
    if (!groupEntry) {
        return Error{prefix + "not in the module's resources"};
    }
    auto group = parseIconGroup(groupEntry->data);
    if (!group) {
        return Error{prefix + group.error().message};
    }
    const IconGroupEntry* chosen = chooseIconEntry(*group, size.width(), size.height());
    if (!chosen) {
        return Error{prefix + "has no images"};
    }

    QImage image;
    QIcon images;
    // QPixmap needs a running QGuiApplication, while QImage does not, so the single image is
    // decoded either way.
    const bool withPixmaps = QGuiApplication::instance() != nullptr;
    for (const IconGroupEntry& entry : group->entries) {
        const ResourceEntry* iconEntry = module.resources().find(
            kIconType, ResourceName::fromOrdinal(entry.iconId), groupEntry->language);
        if (!iconEntry) {
            // One missing or undecodable image fails the whole group, even if the chosen one was
            // fine.
            return Error{prefix + describe(entry) + " is not in the module's resources"};
        }
        auto decoded = decodeIconImage(iconEntry->data);
        if (!decoded) {
            return Error{prefix + describe(entry) + ": " + decoded.error().message};
        }
        // Compares addresses, not contents: chosen points into group->entries, so the loop must go
        // by reference and the vector must not change meanwhile.
        if (&entry == chosen) {
            image = *decoded;
        }
        if (withPixmaps) {
            images.addPixmap(QPixmap::fromImage(*decoded));
        }
    }
    return std::make_unique<Icon>(std::move(image), std::move(images));
}

} // namespace win

// Shared icons: one per module and name, made on first use and never destroyed. The cache is
// deliberately never destroyed either, since its pixmaps must not outlive the application
// object, which static destruction would not guarantee.
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR name) {
    if (!hInstance) {
        return nullptr; // the system's predefined icons are not provided
    }
    using Key = std::pair<const win::Module*, std::string>;
    static auto& cache = *new std::map<Key, std::unique_ptr<win::Icon>>();

    const auto resourceName = win::ResourceName::fromPointer(name);
    std::string normalized = resourceName.toString();
    // Only A to Z are folded, and only for the key, so "APPICON" and "AppIcon" share one icon; the
    // resource lookup gets the name as given.
    for (char& c : normalized) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    Key key{hInstance, std::move(normalized)};
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second.get();
    }
    auto icon = win::loadIconResource(
        *hInstance, resourceName, QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    if (!icon) {
        qWarning("LoadIcon: %s", icon.error().message.c_str());
        return nullptr;
    }
    // Map entries never move and none is erased here, so handles given out earlier stay valid as
    // the cache grows.
    return cache.emplace(std::move(key), std::move(*icon)).first->second.get();
}
