/*
 * Turns role bit masks into captions: RoleName gives one bit's caption, and RoleText joins the
 * captions of all set bits.
 */
#include "uTPrivilege.h"

#include <QStringList>

QString RoleName(int bit)
{
    static const char16_t *const names[kRoleCount] = {u"访客", u"实习生", u"营养师", u"科长", u"院长", u"管理员"};
    if (bit < 0 || bit >= kRoleCount)
        return QString();
    return QString::fromUtf16(names[bit]);
}

QString RoleText(int role)
{
    QStringList parts;
    // Counting down puts the highest role first; bits at or above kRoleCount are never read, so
    // they add nothing.
    for (int bit = kRoleCount - 1; bit >= 0; --bit) {
        if (role & (1 << bit))
            parts << RoleName(bit);
    }
    return parts.join(QLatin1Char(','));
}
