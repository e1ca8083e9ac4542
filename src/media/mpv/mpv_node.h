#pragma once
// Conversion between libmpv's mpv_node trees and Qt variants.
#include <QVariant>
#include <mpv/client.h>

#include <memory>

namespace MpvNode {

// Deep copy of a node into a variant (maps, lists, strings, numbers, flags).
QVariant toVariant(const mpv_node *node);

// Owns a node tree built from a variant; node() stays valid while the builder lives.
class Builder
{
public:
    explicit Builder(const QVariant &value);
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;
    mpv_node *node() { return &m_node; }

private:
    void fill(mpv_node *dst, const QVariant &src);
    void release(mpv_node *n);
    mpv_node m_node{};
};

} // namespace MpvNode
