#pragma once

namespace stilbrook {

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertTypeOptions;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TSourceOptions;

/// The item of a session being converted: the options the session configured
/// for it and, once prepared, its reader and writer. One object per session,
/// reused for every item; it owns none of them.
class TConvertItem {
public:
    TConvertTypeOptions* TypeOptions = nullptr;
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;
    bool MultiItem = false;
    TDataReader* DataReader = nullptr;
    TDataWriter* DataWriter = nullptr;
};

}  // namespace stilbrook
