#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace stilbrook {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 800;

/// Saves the window as "<folder>/<name>.png", at the screenshot size unless
/// told to keep the window's own.
inline void Save(QWidget* window, const QString& folder, const QString& name, bool resize = true) {
    if (resize) window->resize(kShotWidth, kShotHeight);
    QApplication::processEvents();
    const QString file = folder + "/" + name + ".png";
    if (!window->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    std::printf("%s\n", qPrintable(file));
}

}  // namespace stilbrook
