/*
 * Attributes<Max> gathers a message's rtnetlink attributes into an array indexed by type, through
 * libmnl's parse callback. Its accessors check presence and payload length before reading and
 * return a fallback otherwise. The array holds pointers into the message, so an Attributes is
 * valid only while that message is. Two helpers convert between IPv4 prefix lengths and masks.
 */
#pragma once

// Reading rtnetlink attributes safely: a missing or short attribute reads as the default.

#include <libmnl/libmnl.h>

#include <QString>
#include <QtGlobal>

#include <arpa/inet.h>

#include <array>
#include <cstddef>

namespace voltari::netlink {

template <std::size_t Max> struct Attributes {
    std::array<const nlattr *, Max + 1> at{};

    static int collect(const nlattr *attr, void *data)
    {
        auto *self = static_cast<Attributes *>(data);
        const int type = mnl_attr_get_type(attr);
        // Types above Max are ignored, and a repeated type keeps the last one seen.
        if (type >= 0 && std::size_t(type) <= Max)
            self->at[std::size_t(type)] = attr;
        return MNL_CB_OK;
    }

    // Attributes after a fixed header of headerSize bytes.
    void parse(const nlmsghdr *message, std::size_t headerSize)
    {
        mnl_attr_parse(message, unsigned(headerSize), &Attributes::collect, this);
    }
    void parseNested(const nlattr *nest)
    {
        mnl_attr_parse_nested(nest, &Attributes::collect, this);
    }

    // type must be at most Max.
    const nlattr *get(int type) const { return at[std::size_t(type)]; }

    quint32 u32(int type, quint32 fallback = 0) const
    {
        const nlattr *attr = get(type);
        return attr && mnl_attr_get_payload_len(attr) >= 4 ? mnl_attr_get_u32(attr) : fallback;
    }
    quint8 u8(int type, quint8 fallback = 0) const
    {
        const nlattr *attr = get(type);
        return attr && mnl_attr_get_payload_len(attr) >= 1 ? mnl_attr_get_u8(attr) : fallback;
    }
    // An IPv4 address attribute in host order; 0 when missing.
    quint32 ipv4(int type) const
    {
        const nlattr *attr = get(type);
        // Only exactly four bytes are read, so a payload of any other size reads as 0.
        return attr && mnl_attr_get_payload_len(attr) == 4 ? ntohl(mnl_attr_get_u32(attr)) : 0;
    }
    QByteArray bytes(int type) const
    {
        const nlattr *attr = get(type);
        if (!attr)
            return {};
        return QByteArray(static_cast<const char *>(mnl_attr_get_payload(attr)),
                          qsizetype(mnl_attr_get_payload_len(attr)));
    }
    // A NUL-terminated string attribute.
    QString text(int type) const
    {
        const nlattr *attr = get(type);
        if (!attr || mnl_attr_get_payload_len(attr) == 0)
            return {};
        const auto *data = static_cast<const char *>(mnl_attr_get_payload(attr));
        // qstrnlen stops at the payload's end, so a string without its NUL is not read past the
        // attribute.
        return QString::fromUtf8(data, qstrnlen(data, mnl_attr_get_payload_len(attr)));
    }
};

inline quint32 maskFromPrefix(unsigned prefix)
{
    // Prefix 0 is handled apart because shifting by 32 is undefined. For example, 24 gives ~((1 <<
    // 8) - 1) = 0xFFFFFF00.
    return prefix == 0 ? 0u : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1u);
}

// -1 for a mask that is not contiguous.
inline int prefixFromMask(quint32 mask)
{
    const quint32 inverted = ~mask;
    // The inverse of a contiguous mask is 2^k - 1, which is 0 when ANDed with itself plus one. For
    // 0xFFFFFF00 the inverse is 0xFF, and 0xFF & 0x100 = 0, so it passes. For 0xFF00FF00 the
    // inverse 0x00FF00FF & 0x00FF0100 = 0x00FF0000, so it gives -1. Mask 0 wraps to 0 and passes
    // with prefix 0.
    if ((inverted & (inverted + 1u)) != 0)
        return -1;
    int prefix = 0;
    for (quint32 m = mask; m & 0x80000000u; m <<= 1)
        ++prefix;
    return prefix;
}

QString errorText(int error);

} // namespace voltari::netlink
