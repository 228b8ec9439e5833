#pragma once

// The Parselet catalogue as the Parselets and File Extensions pages read it
// from the data-store configuration: the store types that can index files,
// the file extensions of every store type, and a store type's icon.
// Library failures raise cv::vek::Exception.

#include "sorvik/vekex.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace cv::vek::rovo::serverlibs {

// A store type that can index files, as its catalogue element describes it.
struct StoreTypeElement
{
    QString name;
    QString model;
    // Lower case, without "*.", each once, in the module's case-ignoring order.
    QStringList extensions;
    // The icon file's bytes; empty when the store type has none, or it
    // cannot be read.
    QByteArray icon;
};

// Hands visit each store type that is no system type and supports import,
// in the catalogue's order. A failure raises after the store types read
// before it were handed on.
void ForEachIndexingStoreType(cv::vekex::IConfiguration &configuration,
                              const std::function<void(const StoreTypeElement &)> &visit);

// Every extension some store type of the catalogue reads: lower case,
// without "*.", each once, in the module's case-ignoring order.
QStringList CatalogueExtensions(cv::vekex::IConfiguration &configuration);

// The icon file's bytes of the store type name; empty when it has none, it
// cannot be read, or the catalogue answers no element for it.
QByteArray StoreTypeIcon(cv::vekex::IConfiguration &configuration, const QString &name);

// An extension as both pages hold it: lower case in the user's locale,
// without a leading "*.".
QString ExtensionKey(QString extension);

} // namespace cv::vek::rovo::serverlibs
