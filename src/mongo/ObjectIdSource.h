#pragma once

struct _bson_context_t;  // libbson's ObjectId context

namespace stilbrook {

/// Makes new ObjectIds as libmongoc does, from a context of its own that
/// keeps the process id: libbson's shared context asks the system for it at
/// every id, to notice a fork, and a writer makes one id per row.
class TObjectIdSource {
public:
    TObjectIdSource();
    ~TObjectIdSource();
    TObjectIdSource(const TObjectIdSource&) = delete;
    TObjectIdSource& operator=(const TObjectIdSource&) = delete;

    _bson_context_t* Context() const { return context_; }

private:
    _bson_context_t* context_;
};

}  // namespace stilbrook
