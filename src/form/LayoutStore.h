#pragma once

#include "FormModel.h"
#include "LayoutText.h"

#include <QString>

namespace vek {

class TDModule;

enum class LayoutSource { None, DefinitionFile, FormData, FormData1 };

struct LoadedLayout {
    LayoutText text; // its first section is named for the resource
    LayoutSource source = LayoutSource::None;
    // A layout from a definition file counts as changed, so that closing the form
    // offers to save it.
    bool changed() const { return source == LayoutSource::DefinitionFile; }
};

// The layout text of a data form in its resource row (usys_system, FormData and its
// second copy FormData1), found by the row's id.
class LayoutStore {
public:
    // "FirstTable-ID", the name of the layout section.
    static QString sectionName(const QString &firstTable, int id);

    // The layout of row id: the definition file when one is given, else FormData, else
    // (FormData blank or damaged: no key in it) FormData1; the first section header is
    // rewritten for this row
    // whichever it came from. A definition file's master/detail link (MasterDetail and
    // SecondTable, both given) is copied into the row. Throws DbError (no such row, a
    // failed read or copy) and VekError (a file that is no form definition).
    static LoadedLayout load(TDModule &db, int resourceId, const QString &definitionFile = {});

    // Writes the model as row id's layout into FormData and FormData1 with one
    // statement in a transaction: both copies land or neither does. Returns the text.
    // Throws DbError.
    static QString save(TDModule &db, int resourceId, const FormModel &model);
};

} // namespace vek
