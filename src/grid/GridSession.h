#pragma once

#include "ClassificationTree.h"
#include "ColumnPlan.h"
#include "FooterValues.h"
#include "GridLoader.h"
#include "GridViewModel.h"
#include "RecordRules.h"
#include "SchoolMode.h"

#include "dictionary/DictionaryKey.h"
#include "platform/AppContext.h"
#include "platform/Condition.h"

#include <array>
#include <memory>
#include <optional>

namespace vek {

class FieldDictionary;

// What the shell hands to a grid window: the resource's catalog row, prepared.
struct GridResource {
    int id = 0;
    QString title;
    QString table;
    QString storedFilter;      // the standing filter, user and today as placeholders
    QVariantMap filterBinds;   // their values
    QString fieldList;         // select list; empty = every field
    bool formEditing = false;  // add/modify go through the data form
    QString afterSaveSql;
    QString afterSaveHint;
    QString queryFields;
    QString recordLabel;       // label before the record count, "记录数" when empty
    QString groupHint;         // root of the classification tree, "全部" when empty
    QString numberingGroupField;
    bool groupCounts = false;
    bool browseMode = false;   // a plain table of a library without catalog
    bool readOnly = false;     // a copy of another program's file: nothing is written
};

// A field the find bar and the classification field list offer.
struct GridField {
    QString name;
    QString caption;
    ColumnInfo::Kind kind = ColumnInfo::Kind::Text;
};

// The widget-free state of one grid window: the resource, its standing condition (kept
// under every other filter), the lazy model, the record rules hung on the record set,
// the column plan, the classification and the footers. Windows stay thin over it.
//
// The first screen is read at once; every key, the classification counts and the footers
// are read by the loader's worker and arrive through keysLoaded, classTreeReady and
// footersReady. Closing the session or changing the filter cancels what is no longer
// wanted.
class GridSession : public QObject, private KeySource {
    Q_OBJECT
public:
    GridSession(AppContext &ctx, GridResource resource);
    ~GridSession() override;

    // Reads the standing filter (a filter that cannot be read stops here: the resource
    // is never shown unfiltered) and opens the record set. Throws DbError.
    void open();

    AppContext &context() { return m_ctx; }
    const GridResource &resource() const { return m_resource; }
    DictionaryKey dictionaryKey() const;
    GridViewModel &model() { return *m_model; }
    RecordSet &records() { return m_model->records(); }
    RecordRules &rules() { return *m_rules; }

    std::optional<QString> birthdayField() const { return m_birthdayField; }
    const SchoolSetup &school() const { return m_school; }
    bool specialMode() const { return m_birthdayField.has_value() || m_school.kind != SchoolKind::None; }

    // Conditions: the standing one, and over it one for each control that filters: the
    // tree's node, the find bar, the retrieval panel (or the birthday list's choice). Each
    // holds while its control shows it, so they narrow one another.
    enum class FilterLayer { Node, Bar, Query };
    const Condition &base() const { return m_base; }
    const Condition &filter(FilterLayer layer) const { return m_layers[int(layer)]; }
    Condition current() const;
    // Requeries with layer's condition replaced, keeping the sort and the current record.
    // Setting the node's layer here leaves new records without values of a node.
    void setFilter(FilterLayer layer, const Condition &c);

    // Rule set-up: the lists from the dictionary and the user's rights on the resource.
    void setUpRules();
    bool mayUpdate() const { return m_rules->mayUpdate(); }

    // Columns from the settings and the dictionary.
    const ColumnPlan &buildColumns();
    const ColumnPlan &plan() const { return m_plan; }

    // Fields of the find bar and the classification lists (auto numbers left out).
    const QList<GridField> &fields() const { return m_fields; }
    QString fieldOfCaption(const QString &caption) const;

    // Classification: the tree is counted on the worker; classTreeReady or
    // classTreeFailed follows.
    ClassFields classFields() const;
    void requestClassTree(const ClassFields &f, bool countsOn);
    // Filters by the node and lets new records take its values.
    void selectClassNode(const ClassFields &f, const ClassNode &node);

    // Footers of the planned columns under the current condition, on the worker; false
    // when the values at hand still hold (a sort changes none). footersReady follows.
    bool requestFooters();
    const FooterResult &footerValues() const { return m_footerValues; }

    // A window that shows one record first (a data form) holds the background read of
    // every key until that record is on screen; anything that needs the keys sooner
    // starts it at once.
    void holdKeys();
    void releaseKeys();

    GridLoader &loader() { return *m_loader; }
    // Blocks until the work started so far is in and delivered (tests, benchmarks).
    void waitLoaded();

Q_SIGNALS:
    void keysLoaded();
    void classTreeReady(const ClassFields &fields, bool countsOn, const ClassNode &root);
    void classTreeFailed(const QString &reason);
    void footersReady();

private:
    void readFields();
    bool loadKeys(quint64 generation, const KeyQuery &query) override;
    void startKeys(quint64 generation, const KeyQuery &query);
    void dropKeys() override;
    void awaitKeys() override;
    void keysFailed(quint64 generation, const QString &reason);
    // Work that must see what this connection has not committed yet runs here.
    bool runsHere() const;

    AppContext &m_ctx;
    GridResource m_resource;
    std::unique_ptr<GridLoader> m_loader;
    std::unique_ptr<GridViewModel> m_model;
    std::unique_ptr<RecordRules> m_rules;
    Condition m_base;
    std::array<Condition, 3> m_layers;
    std::optional<QString> m_birthdayField;
    SchoolSetup m_school;
    ColumnPlan m_plan;
    QList<GridField> m_fields;
    FooterResult m_footerValues;
    QString m_footerKey; // what the values at hand were asked for
    struct HeldKeys {
        quint64 generation = 0;
        KeyQuery query;
    };
    bool m_holdKeys = false;
    std::optional<HeldKeys> m_heldKeys;
};

} // namespace vek
