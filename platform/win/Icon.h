// A loaded icon, behind an HICON: the image at the size it was loaded for and every image of
// its group, for windows that show an icon at other sizes.
#pragma once

#include "platform/win/Expected.h"
#include "platform/win/ResourceName.h"

#include <QIcon>
#include <QImage>

#include <memory>

namespace win {

class Module;

class Icon {
public:
    Icon(QImage image, QIcon images) : m_image(std::move(image)), m_images(std::move(images)) {}
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    [[nodiscard]] const QImage& image() const { return m_image; }
    [[nodiscard]] const QIcon& images() const { return m_images; }
    [[nodiscard]] QSize size() const { return m_image.size(); }

private:
    QImage m_image;
    QIcon m_images;
};

// Loads icon group `name` of a module and decodes its images, choosing the one closest to
// `size` for image(). The group's images are looked up in the group's language first. Without a
// QGuiApplication, images() stays empty.
Expected<std::unique_ptr<Icon>> loadIconResource(const Module& module, const ResourceName& name,
                                                 QSize size);

} // namespace win
