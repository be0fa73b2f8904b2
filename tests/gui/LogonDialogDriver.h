/*
 * Drives the logon dialog through its widgets, which it finds by object name, so a test takes the
 * path a user's input takes. Both server pages use the same names for their fields, so each lookup
 * starts from the page that Tab returns. Fill a page before calling Connect for it, and connect
 * both pages before Ok, as LogOnBoth does.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <string>

#include "e2e/E2eServers.h"

namespace stilbrook::test {

/// Fills and clicks the two-server logon dialog as a user would.
class LogonDialogDriver {
public:
    // Keeps references, so the dialog and the servers must outlive the driver.
    LogonDialogDriver(QWidget& dialog, const E2eServers& servers) : dialog_(dialog), servers_(servers) {}

    /// SQL Server authentication as "sa" to DemoShop.
    void FillSource(const std::string& password) const {
        QWidget* page = Tab("tsSource");
        page->findChild<QLineEdit*>(QStringLiteral("edServer"))->setText(QStringLiteral("127.0.0.1"));
        page->findChild<QSpinBox*>(QStringLiteral("edtPort"))->setValue(servers_.Sql().Port());
        auto* authentication = page->findChild<QComboBox*>(QStringLiteral("cbbAuthentication"));
        authentication->setCurrentIndex(1);
        // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the signal
        // is emitted by hand for whatever listens to it.
        emit authentication->activated(1);
        page->findChild<QLineEdit*>(QStringLiteral("edUsername"))->setText(QStringLiteral("sa"));
        page->findChild<QLineEdit*>(QStringLiteral("edPassword"))->setText(QString::fromStdString(password));
        page->findChild<QComboBox*>(QStringLiteral("cbbDatabase"))->setEditText(QStringLiteral("DemoShop"));
    }
    /// The MongoDB test server, without a login.
    void FillTarget(const std::string& database) const {
        QWidget* page = Tab("tsDest");
        page->findChild<QLineEdit*>(QStringLiteral("edServer"))->setText(QStringLiteral("127.0.0.1"));
        page->findChild<QSpinBox*>(QStringLiteral("edtPort"))->setValue(servers_.Mongo().Port());
        page->findChild<QComboBox*>(QStringLiteral("cbbDatabase"))->setEditText(QString::fromStdString(database));
    }
    /// Connect on a tab ("tsSource", "tsDest").
    void Connect(const char* tab) const {
        QTest::mouseClick(Tab(tab)->findChild<QPushButton*>(QStringLiteral("btnConnect")), Qt::LeftButton);
    }
    QString Status(const char* tab) const { return Tab(tab)->findChild<QLabel*>(QStringLiteral("lblConnect"))->text(); }
    // The dialog's own button is btConnect, one letter away from the btnConnect on each page, and
    // is looked up from the dialog.
    void Ok() const { QTest::mouseClick(dialog_.findChild<QPushButton*>(QStringLiteral("btConnect")), Qt::LeftButton); }
    /// Connects both servers (the source's DemoShop and `database` on MongoDB), then Ok.
    void LogOnBoth(const std::string& sqlPassword, const std::string& database) const {
        FillSource(sqlPassword);
        Connect("tsSource");
        FillTarget(database);
        Connect("tsDest");
        Ok();
    }

private:
    // findChild gives null for an unknown name, and the callers use the result unchecked.
    QWidget* Tab(const char* name) const { return dialog_.findChild<QWidget*>(QString::fromLatin1(name)); }

    QWidget& dialog_;
    const E2eServers& servers_;
};

}  // namespace stilbrook::test
