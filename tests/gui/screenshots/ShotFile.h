#pragma once

#include <QApplication>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace stilbrook {

constexpr int kShotWidth = 1280;
constexpr int kShotHeight = 800;
constexpr int kSmallShotWidth = 960;
constexpr int kSmallShotHeight = 640;

/// Saves the window at `size` as "<folder>/<name>.png".
inline void SaveAt(QWidget* window, const QString& folder, const QString& name, QSize size) {
    window->resize(size);
    QApplication::processEvents();
    const QString file = folder + "/" + name + ".png";
    if (!window->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    std::printf("%s\n", qPrintable(file));
}

/// Saves the window as "<folder>/<name>.png", at the screenshot size unless
/// told to keep the window's own.
inline void Save(QWidget* window, const QString& folder, const QString& name, bool resize = true) {
    SaveAt(window, folder, name, resize ? QSize(kShotWidth, kShotHeight) : window->size());
}

}  // namespace stilbrook
