#pragma once

#include <memory>

namespace stilbrook {

class TDBReader;

/// Creates the readers of the source side over the open source connection.
class TDBConvertObjectFactory {
public:
    virtual ~TDBConvertObjectFactory() = default;

    virtual std::unique_ptr<TDBReader> CreateDataReader() = 0;
};

}  // namespace stilbrook
