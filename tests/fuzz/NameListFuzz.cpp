// Fuzz target for the lists of addressed users and groups kept in memo columns: whatever
// a stored text reads as is written back so that it reads the same.
#include "FuzzCheck.h"
#include "security/NameList.h"

using namespace vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const NameList list = NameList::parse(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QStringList *names : {&list.users, &list.groups}) {
        for (const QString &name : *names)
            fuzz::check(!name.isEmpty() && name == name.trimmed(), "NameList", QStringLiteral("the name \"%1\"").arg(name));
    }
    const NameList again = NameList::parse(list.toText());
    fuzz::check(again == list, "NameList",
                QStringLiteral("%1 users and %2 groups read back as %3 and %4 from\n%5")
                    .arg(list.users.size())
                    .arg(list.groups.size())
                    .arg(again.users.size())
                    .arg(again.groups.size())
                    .arg(list.toText()));
    return 0;
}
