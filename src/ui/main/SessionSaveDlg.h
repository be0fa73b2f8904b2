#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TSessionSaveDlg;
}

namespace stilbrook {

/// "Save Session": the session's caption and the file to save it to.
/// "OK" and "Save && Make Batch File" complete and check the name (a bare
/// name goes into the documents folder, the kind's extension is added, the
/// file must be writable) and close only when it passes.
class TSessionSaveDlg : public QDialog {
public:
    /// `filter` is the session kind's "Description(*.ext)|*.ext".
    TSessionSaveDlg(QWidget* parent, const std::string& description, const std::string& fileName,
                    const std::string& filter, const std::string& extension);
    ~TSessionSaveDlg() override;

    bool Accepted() const { return accepted_; }
    bool MakeBatchFile() const { return makeBatchFile_; }
    std::string FileName() const;

private:
    void Confirm(bool makeBatchFile);
    void Browse();

    std::unique_ptr<Ui::TSessionSaveDlg> ui_;
    std::string filter_;
    std::string extension_;
    bool accepted_ = false;
    bool makeBatchFile_ = false;
};

}  // namespace stilbrook
