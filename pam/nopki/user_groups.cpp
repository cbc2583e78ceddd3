/*
 * Collects the names of a user's groups, the primary one included, by looking up the account, its
 * group ids and then each id's name. False means that the account or the id list could not be
 * read; an id without a name is logged and left out, and the result is still true.
 */
#include "user_groups.h"

#include "module_log.h"

#include <grp.h>
#include <pwd.h>

bool userGroups(pam_handle_t* pamh, const std::string& user, std::vector<std::string>& groups)
{
    groups.clear();
    const passwd* entry = getpwnam(user.c_str());
    if (entry == nullptr) {
        moduleLog(pamh, LOG_ERR, "Ошибка получения списка групп пользователя %s. Не удалось получить информацию о пользователе.",
                  escapedForLog(user).c_str());
        return false;
    }
    if (entry->pw_name == nullptr) {
        moduleLog(pamh, LOG_ERR, "Ошибка получения списка групп пользователя %s. У пользователя отсутствует имя.",
                  escapedForLog(user).c_str());
        return false;
    }
    // Copied because getpwnam's record may be overwritten by later lookups.
    const std::string name = entry->pw_name;
    const gid_t primary = entry->pw_gid;
    const uid_t uid = entry->pw_uid;
    int count = 0;
    // With room for no ids, this call fails on purpose and stores the needed number in count.
    getgrouplist(name.c_str(), primary, nullptr, &count);
    if (count <= 0) {
        moduleLog(pamh, LOG_WARNING, "У пользователя %s нет групп", escapedForLog(user).c_str());
        return true;
    }
    std::vector<gid_t> gids(static_cast<std::size_t>(count));
    if (getgrouplist(name.c_str(), primary, gids.data(), &count) < 0) {
        moduleLog(pamh, LOG_ERR, "Ошибка получения списка групп пользователя %s. Не удалось получить список групп.",
                  escapedForLog(user).c_str());
        return false;
    }
    // The second call sets count to the number actually found, so unused places are dropped.
    gids.resize(static_cast<std::size_t>(count));
    for (const gid_t gid : gids) {
        const group* g = getgrgid(gid);
        if (g == nullptr || g->gr_name == nullptr || *g->gr_name == '\0') {
            moduleLog(pamh, LOG_ERR, "Не удалось получить название группы с gid %d у пользователя %s, uid %d",
                      static_cast<int>(gid), escapedForLog(user).c_str(), static_cast<int>(uid));
            continue;
        }
        groups.push_back(g->gr_name);
    }
    return true;
}
