/*
 * Builds MongoDB query windows on one connection and passes each to the inherited Open; the public
 * methods differ in the caption and in whether a query is filled in and run.
 */
#include "ui/main/MongoConvertFormManager.h"

#include "ui/query/MongoQueryForm.h"

namespace stilbrook {

TMongoQueryForm& TMongoConvertFormManager::NewWindow(const std::string& caption) {
    auto* form = new TMongoQueryForm(connection_);
    form->setWindowIcon(icons_.Icon(TTreeIcons::Collection));
    Open(form, QString::fromStdString(caption));
    return *form;
}

TMongoQueryForm& TMongoConvertFormManager::NewMongoQueryWindow(const std::string& prefix) {
    return NewWindow(prefix + " Query");
}

TMongoQueryForm& TMongoConvertFormManager::ShowMongoQuery(const std::string& query, const std::string& prefix) {
    TMongoQueryForm& form = NewWindow(prefix + " " + query);
    // The text must be set first, because Run takes no query.
    form.SetQueryText(query);
    form.Run();
    return form;
}

}  // namespace stilbrook
