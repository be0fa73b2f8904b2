#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace stilbrook {

/// Asks the maker's update service for the newest version
/// ("https://<update host>/latest.txt", one dotted version) without ever
/// blocking the window: the answer arrives through the event loop, and a
/// server that does not answer within the time-out counts as unreachable.
class TUpdateCheck : public QObject {
public:
    static constexpr int kTimeoutMs = 8000;

    explicit TUpdateCheck(QObject* parent);

    /// What the check found, as a sentence for the user.
    struct TAnswer {
        bool NewerAvailable = false;
        bool Checked = false;  ///< false: the service could not be asked
        QString Text;
    };

    /// Starts a check; `done` receives the answer later.
    void Start(std::function<void(const TAnswer&)> done);
    /// The address asked; a test may point it elsewhere.
    QString Url;

private:
    void Finished(QNetworkReply* reply, const std::function<void(const TAnswer&)>& done);

    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace stilbrook
