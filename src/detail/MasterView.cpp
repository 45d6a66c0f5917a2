#include "MasterView.h"

#include "platform/RecordSet.h"

namespace vek {

// The flags are captured now, but value() reads the master live through a reference, so the
// MasterView must not outlive master.
MasterView MasterView::of(RecordSet &master)
{
    MasterView m;
    m.isNew = master.state() == RecordSet::State::Insert;
    m.hasRecord = master.isOpen() && (m.isNew || master.currentRow() >= 0);
    m.value = [&master](const QString &field) { return master.value(field); };
    return m;
}

} // namespace vek
