#include "ui/controls/DialogLayout.h"

#include <QByteArray>
#include <QDialog>
#include <QHeaderView>

#include "platform/SettingsStore.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

namespace {

const char* const kSize = "Size";

}  // namespace

TDialogLayout::TDialogLayout(QDialog& dialog, std::string key, std::vector<std::pair<const char*, QHeaderView*>> headers)
    : dialog_(dialog), key_(std::move(key)), headers_(std::move(headers)) {
    // A settings store that cannot be read or written costs the layout, never the dialog.
    RunUserAction(&dialog_, [this] { Restore(); });
    QObject::connect(&dialog_, &QDialog::finished, &dialog_, [this](int) { RunUserAction(&dialog_, [this] { Save(); }); });
}

void TDialogLayout::Restore() const {
    TSettingsStore store;
    auto read = [&](const char* name) -> std::optional<QByteArray> {
        auto value = store.ReadString(key_, name);
        if (!value) return std::nullopt;
        return QByteArray::fromBase64(QByteArray::fromStdString(*value));
    };
    if (auto size = read(kSize)) {
        const QList<QByteArray> parts = size->split('x');
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0) {
            dialog_.resize(parts[0].toInt(), parts[1].toInt());
        }
    }
    for (const auto& [name, header] : headers_) {
        if (auto state = read(name)) header->restoreState(*state);
    }
}

void TDialogLayout::Save() const {
    TSettingsStore store;
    auto write = [&](const char* name, const QByteArray& value) {
        store.WriteString(key_, name, value.toBase64().toStdString());
    };
    write(kSize, QByteArray::number(dialog_.width()) + "x" + QByteArray::number(dialog_.height()));
    for (const auto& [name, header] : headers_) write(name, header->saveState());
}

}  // namespace stilbrook
