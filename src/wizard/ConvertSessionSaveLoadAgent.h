#pragma once

#include <string>

namespace stilbrook {

class TConvertSessionFormMapper;
class TSessionManager;
class TTaskSession;

/// What the wizard calls to save its session, to ask before it closes and to
/// load a file into its pages.
class TConvertSessionSaveLoadAgent {
public:
    /// None owned; the manager is the application's.
    TConvertSessionSaveLoadAgent(TTaskSession& session, TConvertSessionFormMapper& mapper, TSessionManager& manager)
        : session_(session), mapper_(mapper), manager_(manager) {}

    /// May the wizard close? Asks to save a changed session; a page that
    /// fails its checks then keeps the wizard open. Whatever goes wrong on
    /// the way lets it close.
    bool QueryClose();
    /// Checks every page, takes their values into the session and saves it
    /// through the save dialog; false when a page fails or nothing was saved.
    bool SaveSession();
    /// Loads the file into the session, then the session into the pages.
    void LoadFile(const std::string& fileName);

private:
    TTaskSession& session_;
    TConvertSessionFormMapper& mapper_;
    TSessionManager& manager_;
};

}  // namespace stilbrook
