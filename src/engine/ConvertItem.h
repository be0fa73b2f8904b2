#pragma once

#include <memory>

namespace stilbrook {

class TBadFileCreator;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertTypeOptions;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TPartRowDataReader;
class TSourceOptions;

/// The item of a session being converted: the options the session configured
/// for it and, once prepared, its reader (possibly windowed), its writer and
/// its rejected-rows file. One object per session, reused for every item; it
/// owns only the row window and the rejected-rows file.
class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();

    TConvertTypeOptions* TypeOptions = nullptr;
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
    bool MultiItem = false;
    TDataReader* DataReader = nullptr;
    TDataWriter* DataWriter = nullptr;

    TBadFileCreator& BadFileCreator() const { return *badFileCreator_; }

    /// Prepares source and destination, takes their reader and writer and
    /// applies the rows selection; every step is traced at debug level.
    void Prepare();
    /// After the reader opened: the rejected-rows file takes its columns and
    /// the writer must have a field for every column.
    void DoAfterDataReaderOpen();

private:
    void PrepareWriter();
    void ApplyRowsSelection();

    std::unique_ptr<TPartRowDataReader> rowWindow_;
    std::unique_ptr<TBadFileCreator> badFileCreator_;
};

}  // namespace stilbrook
