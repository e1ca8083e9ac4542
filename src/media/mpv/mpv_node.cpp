/*
 * Copies data between libmpv's node trees and Qt variants, in both directions and by recursion.
 * toVariant() reads a tree without taking ownership of it. Builder goes the other way: fill()
 * allocates the strings, arrays and keys with the C allocator, and the destructor walks the same
 * tree through release() to free them. The two must stay in step, so a format that gains an
 * allocation in fill() needs its matching free in release().
 */
#include "media/mpv/mpv_node.h"

#include <QVariantList>
#include <QVariantMap>
#include <cstdlib>
#include <cstring>

namespace MpvNode {

QVariant toVariant(const mpv_node *node)
{
    if (!node)
        return {};
    switch (node->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node->u.string);
    case MPV_FORMAT_FLAG:
        return bool(node->u.flag);
    case MPV_FORMAT_INT64:
        return qlonglong(node->u.int64);
    case MPV_FORMAT_DOUBLE:
        return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node->u.list->num; ++i)
            list.append(toVariant(&node->u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node->u.list->num; ++i)
            map.insert(QString::fromUtf8(node->u.list->keys[i]), toVariant(&node->u.list->values[i]));
        return map;
    }
    // MPV_FORMAT_NONE and formats without a case here, such as byte arrays, give an invalid
    // variant, the same result as a null node.
    default:
        return {};
    }
}

Builder::Builder(const QVariant &value) { fill(&m_node, value); }

Builder::~Builder() { release(&m_node); }

static char *dupString(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    char *out = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    // The extra byte is the terminating zero that QByteArray keeps after its data; libmpv reads
    // the copy as a C string.
    std::memcpy(out, utf8.constData(), size_t(utf8.size()) + 1);
    return out;
}

void Builder::fill(mpv_node *dst, const QVariant &src)
{
    // Leaves the node as MPV_FORMAT_NONE, whose value is zero, until a case below sets its format.
    std::memset(dst, 0, sizeof(*dst));
    switch (src.typeId()) {
    case QMetaType::Bool:
        dst->format = MPV_FORMAT_FLAG;
        dst->u.flag = src.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        dst->format = MPV_FORMAT_INT64;
        dst->u.int64 = src.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        dst->format = MPV_FORMAT_DOUBLE;
        dst->u.double_ = src.toDouble();
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = src.toList();
        dst->format = MPV_FORMAT_NODE_ARRAY;
        dst->u.list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
        dst->u.list->num = int(list.size());
        // One element more than needed, so an empty list still asks calloc for a non-zero size.
        // num holds the real count, and the spare element is not visited.
        dst->u.list->values = static_cast<mpv_node *>(std::calloc(size_t(list.size()) + 1, sizeof(mpv_node)));
        for (int i = 0; i < list.size(); ++i)
            fill(&dst->u.list->values[i], list[i]);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = src.toMap();
        dst->format = MPV_FORMAT_NODE_MAP;
        dst->u.list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
        dst->u.list->num = int(map.size());
        dst->u.list->values = static_cast<mpv_node *>(std::calloc(size_t(map.size()) + 1, sizeof(mpv_node)));
        dst->u.list->keys = static_cast<char **>(std::calloc(size_t(map.size()) + 1, sizeof(char *)));
        int i = 0;
        // QVariantMap iterates in key order, so the entries come out sorted by key and not in the
        // order they were inserted. keys[i] and values[i] must keep the same index.
        for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
            dst->u.list->keys[i] = dupString(it.key());
            fill(&dst->u.list->values[i], it.value());
        }
        return;
    }
    // An invalid variant becomes an empty node; other types not listed above are sent as their
    // toString() text.
    default:
        if (!src.isValid()) {
            dst->format = MPV_FORMAT_NONE;
            return;
        }
        dst->format = MPV_FORMAT_STRING;
        dst->u.string = dupString(src.toString());
        return;
    }
}

// Frees children before the arrays that hold them. It suits trees made by fill(); nodes that
// libmpv filled in belong to its own free_node_contents. Arrays have null keys because their list
// came from calloc, which is why keys is tested for each entry.
void Builder::release(mpv_node *n)
{
    switch (n->format) {
    case MPV_FORMAT_STRING:
        std::free(n->u.string);
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        for (int i = 0; i < n->u.list->num; ++i) {
            release(&n->u.list->values[i]);
            if (n->u.list->keys)
                std::free(n->u.list->keys[i]);
        }
        std::free(n->u.list->values);
        std::free(n->u.list->keys);
        std::free(n->u.list);
        break;
    default:
        break;
    }
    // A second release of the same node then falls into the default case and frees nothing twice.
    n->format = MPV_FORMAT_NONE;
}

} // namespace MpvNode
