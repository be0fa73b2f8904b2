#pragma once

#include <string>
#include <vector>

#include "session/SessionFileChoice.h"
#include "session/SessionPrompts.h"

namespace stilbrook::test {

/// Answers as a user would: Yes or No to questions, a typed name (checked
/// as the save dialog checks it) or Cancel in the save dialog.
class FakePrompts : public TSessionPrompts {
public:
    bool AnswerYes = false;
    std::string Typed;  ///< empty: Cancel
    bool MakeBatchFile = false;

    std::vector<std::string> Questions;
    std::vector<std::string> Dialog;  ///< description, file name, filter, extension
    std::vector<std::string> BatchFiles;

    bool ConfirmYesNo(const std::string& text) override {
        Questions.push_back(text);
        return AnswerYes;
    }
    TSaveAnswer AskSaveFile(const std::string& description, const std::string& fileName, const std::string& filter,
                            const std::string& extension) override {
        Dialog = {description, fileName, filter, extension};
        if (Typed.empty()) return {};
        TSessionFileChoice choice = TSessionFileChoice::Check(Typed, extension);
        return {choice.Accepted, choice.FileName, MakeBatchFile};
    }
    void OpenBatchFileDialog(const std::string& sessionFile) override { BatchFiles.push_back(sessionFile); }
};

}  // namespace stilbrook::test
