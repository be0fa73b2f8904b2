#pragma once

#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TDestOptions;
class TFieldMapView;
class TSourceOptions;

/// Fills, checks and stores the map of source columns to destination fields
/// of one source and one destination. The map is rebuilt when the source
/// changes (and the page says so when it drops edits); another collection
/// keeps it. The options stay the session's: this controller writes them on
/// its own, so its changes never make them re-read the servers.
class TFieldMapController : public TDataConvertController {
public:
    void SaveOptions() override;
    void LoadOptions() override;

    /// The layout the destination would give the field; MongoDB keeps dates
    /// typed by their text, so it offers none.
    virtual std::string DateFormatFor(const std::string& field, int row) const { return {}; }
    /// One ticked row per source column, no destination yet.
    virtual void ResetRows();
    /// The destination's fields but "_id" become the choices.
    virtual void ResetDestFields();
    virtual void SetDestOptions(TDestOptions* dest) { dest_ = dest; }
    virtual void SourceChanged();
    /// A fresh automatic map for the current source and destination.
    virtual void DestChanged();
    /// The collection of the page changed: the map the user made stays,
    /// only the fields offered become the new collection's.
    virtual void CollectionChanged();
    void SetSourceOptions(TSourceOptions* source) { source_ = source; }

    /// Each row's destination named after its source column, or, when the
    /// collection has exactly as many fields as the grid has rows, the field
    /// at the same position.
    void AutoMap();
    /// "include;source;destination;format;key" per row, joined by "|".
    std::string MapText() const;
    void LoadMapText(const std::string& text);

    TFieldMapView& MapView() const;
    TSourceOptions& Source() const { return *source_; }
    TDestOptions& Dest() const { return *dest_; }

protected:
    /// A destination chosen in the grid: the row's format follows.
    void DestChosen(int row);

private:
    void LoadSelectedRow(int row, int position);
    /// The grid holds more than the automatic map of its rows would.
    bool HasEdits() const;

    TSourceOptions* source_ = nullptr;
    TDestOptions* dest_ = nullptr;
};

}  // namespace stilbrook
