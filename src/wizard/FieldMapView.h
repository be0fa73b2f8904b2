#pragma once

#include <string>
#include <vector>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TFieldMapUIPackage;
class TGridControl;

/// The column map grid: which source column goes to which destination
/// field. Columns, by position: Include, source column, destination field,
/// date format, NULLIF text.
class TFieldMapView : public TDataConvertView {
public:
    enum TColumn { kInclude = 0, kSource = 1, kDest = 2, kFormat = 3, kNullIf = 4 };

    /// `headers` name the five columns; the format and NULLIF columns show
    /// only when asked.
    TFieldMapView(TFieldMapUIPackage& package, const std::vector<std::string>& headers,
                  bool showFormats, bool showNullIf);

    /// Checks the ticked rows: one at least, each with a destination, no two
    /// with the same one.
    bool Validate() override;

    virtual void FormatsChanged() {}
    virtual std::string DestFieldText(int row) const;
    virtual void SetDestFieldText(int row, const std::string& text);
    virtual bool IsKey(int row) const { return false; }
    virtual void SetKey(int row, bool key) {}

    /// Whether the NULLIF column is offered; a hidden one holds no user's text.
    bool ShowsNullIf() const { return showNullIf_; }
    /// Whether the map applies (the optional check box; true without one).
    bool MapColumns() const;
    void SetMapColumns(bool mapColumns);
    /// What the page says of the map beside its buttons (nothing on a
    /// form without a place for it).
    void SetNote(const std::string& text);
    void SetDestFields(const std::vector<std::string>& fields);
    std::vector<std::string> DestFields() const;
    /// The user chose a destination: the owner fills the row's format.
    std::function<void(int row)> OnDestChosen;

    TGridControl& Grid() const;

protected:
    TFieldMapUIPackage& Package() const { return package_; }

private:
    void TickAll(bool ticked);
    bool Refuse(const std::string& message, int row);

    TFieldMapUIPackage& package_;
    bool showNullIf_;
};

}  // namespace stilbrook
