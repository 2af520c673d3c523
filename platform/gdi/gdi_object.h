// The GDI handle space: every DC, bitmap, brush, pen, font and palette is an
// object behind a handle of its own (not a kernel handle). Objects are shared:
// a DC holds what is selected into it, so deleting a selected object only
// retires its handle.
#pragma once

#include <cstdint>
#include <memory>

#include "handset/types.h"

namespace handset::gdi {

enum class ObjectKind : std::uint8_t { Dc, Bitmap, Brush, Pen, Font, Palette };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind) : kind_(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject &) = delete;
    GdiObject &operator=(const GdiObject &) = delete;

    ObjectKind Kind() const { return kind_; }
    // Stock and system objects: DeleteObject keeps them.
    bool IsStock() const { return stock_; }
    void MarkStock() { stock_ = true; }

private:
    ObjectKind kind_;
    bool stock_ = false;
};

// A new handle: pointer-sized, never NULL, fits in 32 bits, not reused.
void *AddObject(std::shared_ptr<GdiObject> object);
// The object, or null.
std::shared_ptr<GdiObject> FindObject(const void *handle);
// Retires a handle; false for unknown and stock handles.
bool RemoveObject(const void *handle);
// Non-stock live objects.
int LiveObjectCount();

// The object when the handle is one of kind T (T::kKind), else null.
template <class T>
std::shared_ptr<T> FindAs(const void *handle)
{
    std::shared_ptr<GdiObject> object = FindObject(handle);
    if (!object || object->Kind() != T::kKind) return nullptr;
    return std::static_pointer_cast<T>(object);
}

} // namespace handset::gdi
