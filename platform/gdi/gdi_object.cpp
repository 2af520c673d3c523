#include "gdi_object.h"

#include <mutex>
#include <unordered_map>

namespace handset::gdi {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
    // Steps of 4 from 64 Ki: far from the small values that stand for system
    // colour brushes (COLOR_x + 1), and never reused while the process runs.
    std::uintptr_t next = 0x10000;
};

Table &TheTable()
{
    // Never destroyed: modules may delete their objects while the process exits.
    static auto *table = new Table;
    return *table;
}

} // namespace

void *AddObject(std::shared_ptr<GdiObject> object)
{
    Table &table = TheTable();
    std::lock_guard lock(table.mutex);
    std::uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<void *>(value);
}

std::shared_ptr<GdiObject> FindObject(const void *handle)
{
    if (!handle) return nullptr;
    Table &table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveObject(const void *handle)
{
    Table &table = TheTable();
    std::shared_ptr<GdiObject> removed;   // destroyed outside the lock
    {
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end() || it->second->IsStock()) return false;
        removed = std::move(it->second);
        table.objects.erase(it);
    }
    return true;
}

int LiveObjectCount()
{
    Table &table = TheTable();
    std::lock_guard lock(table.mutex);
    int count = 0;
    for (const auto &entry : table.objects) {
        if (!entry.second->IsStock()) ++count;
    }
    return count;
}

} // namespace handset::gdi
