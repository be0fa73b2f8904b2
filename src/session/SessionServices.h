#pragma once

namespace stilbrook {

class TDBConvertObjectFactory;
class TDBObjectFactory;
class TMongoConvertObjectFactory;
class TMongoObjectFactory;

/// The servers a session's option models work against: the source's
/// catalogue and its readers, the target's catalogue and its writers. The
/// application makes them and hands them to the session object factory,
/// which gives them to every model it creates; no model looks them up.
class TSessionServices {
public:
    TSessionServices() = default;
    TSessionServices(TDBObjectFactory* database, TDBConvertObjectFactory* readers, TMongoObjectFactory* mongo,
                     TMongoConvertObjectFactory* writers)
        : database_(database), readers_(readers), mongo_(mongo), writers_(writers) {}

    /// Each raises "<what> not available." when the application gave none.
    TDBObjectFactory& Database() const;
    TDBConvertObjectFactory& Readers() const;
    TMongoObjectFactory& Mongo() const;
    TMongoConvertObjectFactory& Writers() const;

private:
    TDBObjectFactory* database_ = nullptr;
    TDBConvertObjectFactory* readers_ = nullptr;
    TMongoObjectFactory* mongo_ = nullptr;
    TMongoConvertObjectFactory* writers_ = nullptr;
};

}  // namespace stilbrook
