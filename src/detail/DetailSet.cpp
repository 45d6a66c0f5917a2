/*
 * Builds a DetailPage for each link of a resource, then passes the master's record to every page;
 * only the page on screen, or a page being brought on screen, reads its rows.
 */
#include "DetailSet.h"

#include "DetailLinkStore.h"

#include "platform/Prompter.h"
#include "platform/VekError.h"

namespace vek {

void DetailSet::build(int resourceId)
{
    m_pages.clear();
    const QList<DetailLink> links = DetailLinkStore::pages(DetailLinkStore(m_db).links(resourceId));
    for (const DetailLink &link : links) {
        auto page = std::make_unique<DetailPage>(m_db, link);
        // A page that fails to open is still kept, so page indexes stay in step with tab indexes.
        try {
            page->open();
        } catch (const VekError &) {
            m_prompter.warning(openFailedText(link.table));
        }
        m_pages.push_back(std::move(page));
    }
}

void DetailSet::follow(const MasterView &master, int visible)
{
    for (int i = 0; i < count(); ++i) {
        if (page(i).setMaster(master) && i == visible)
            page(i).apply();
    }
}

void DetailSet::show(int index)
{
    if (index >= 0 && index < count())
        page(index).apply();
}

} // namespace vek
