#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Walks an uncompressed tar stream header by header, as tar itself would
// read it, and tells each member's name, kind and the bytes its data puts
// on disk. It is the only reader of the downloaded archive: the client
// writes the members it approves into a plain stream of its own, and only
// that stream reaches tar. Every member whose writing is not just its data
// (sparse, device, FIFO and the like) is refused, and so, as a stream no
// honest server sends, is anything that tar would read differently or skip
// over: a bad checksum, a number in a form tar does not take in its field,
// a malformed extended header, a link or directory carrying data, a name
// tar would rewrite. A name or link not in UTF-8 is refused too: the client
// carries names as text, and it must not carry one changed.
// The data of the members is handed on as it passes, never kept.
class TarListing
{
public:
    enum class Kind { File, Directory, SymbolicLink, HardLink };
    struct Member {
        QString name;
        qint64 size = 0; // bytes of data tar writes for it
        Kind kind = Kind::File;
        QString linkTarget; // of a link
        quint32 mode = 0;   // permission bits as the header gives them
        qint64 mtime = 0;
    };
    using MemberHandler = std::function<void(const Member&)>;
    // Called with the data of the member last handed to the member handler,
    // in pieces, without the padding up to its block's end.
    using DataHandler = std::function<void(const char* data, qint64 size)>;

    explicit TarListing(MemberHandler onMember, DataHandler onData = DataHandler());

    // Takes the next bytes of the stream; ignored once refused or ended.
    void feed(const char* data, qint64 size);
    // The stream is over: one that stops inside a header or a member's
    // data is refused.
    void finish();

    // Empty while the stream is acceptable, otherwise why it is not.
    QString refusal() const { return m_refusal; }
    // The caller refuses the stream for a reason of its own (its bounds).
    void refuse(const QString& reason);

private:
    enum class Wait { Header, Data, Skip, Collect, Ended };

    void takeHeader();
    void takeCollected();
    void takeMemberHeader(char type, Member member, QByteArray name, QByteArray link);
    void skipPadding();
    bool takeExtended(const QByteArray& records, bool global);
    void startData(qint64 size);

    MemberHandler m_onMember;
    DataHandler m_onData;
    Wait m_wait = Wait::Header;
    QByteArray m_block;        // the header block being gathered
    qint64 m_left = 0;         // bytes still to skip or collect
    qint64 m_padding = 0;      // bytes after the collected or passed data up to its block's end
    char m_collecting = 0;     // the type whose data is collected
    QByteArray m_collected;
    // What the extended headers before a member say about it.
    bool m_hasExtended = false;
    bool m_hasLongName = false;
    bool m_hasLongLink = false;
    bool m_hasSize = false;
    bool m_hasPaxName = false;
    bool m_hasPaxLink = false;
    bool m_sparse = false;
    qint64 m_size = 0;
    // Names as bytes until the member's own header: only then is it known
    // which name tar takes.
    QByteArray m_longName; // from a long-name header
    QByteArray m_paxName;  // from an extended header, which tar prefers
    QByteArray m_longLink; // the same two for a link's target
    QByteArray m_paxLink;
    QString m_refusal;
};
