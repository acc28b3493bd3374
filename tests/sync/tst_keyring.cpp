// The sync passwords in a real keyring: the test runs a session bus of its own and, after
// the cases without any keyring, a Secret Service on it, both under a temporary home.

#include "sync/PasswordStore.h"
#include "sync/SyncText.h"
#include "sync/ui/KeychainPasswords.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// A daemon the test started: gone with the test even when it crashes, stopped by its id.
std::unique_ptr<QProcess> StartDaemon(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(program);
    p->setArguments(args);
    p->setProcessEnvironment(env);
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    p->start();
    if (!p->waitForStarted(5000))
        return nullptr;
    return p;
}

void Stop(std::unique_ptr<QProcess> &p)
{
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    p.reset();
}

struct TTool
{
    int Status = -1;
    QByteArray Out;
};

TTool Tool(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(args.first(), args.mid(1));
    p.write(input);
    p.closeWriteChannel();
    TTool t;
    if (p.waitForFinished(5000))
        t.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    t.Out = p.readAllStandardOutput();
    return t;
}

// QtKeychain's attributes of an item: the key as "user", our service as "server".
QByteArray LookUp(const QString &key)
{
    const TTool t = Tool({QStringLiteral("secret-tool"), QStringLiteral("lookup"), QStringLiteral("user"), key,
                          QStringLiteral("server"), QString::fromLatin1(kSyncPasswordService)});
    return t.Status == 0 ? t.Out : QByteArray();
}

int ItemsUnder(const QString &key)
{
    const TTool t = Tool({QStringLiteral("secret-tool"), QStringLiteral("search"), QStringLiteral("--all"),
                          QStringLiteral("user"), key, QStringLiteral("server"),
                          QString::fromLatin1(kSyncPasswordService)});
    return int(t.Out.count("\nsecret = ") + t.Out.startsWith("secret = "));
}

QString Long1000()
{
    const QString pattern = QString::fromUtf8("ěščřžýáíé0123456789 ");
    QString s;
    for (int i = 0; i < 1000; ++i)
        s += pattern.at(i % pattern.size());
    return s;
}

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT

public:
    ~TestKeyring() override { StopDaemons(); }
    // After the last case, not in it: GLib ends a process whose session bus goes away
    // while its event loop still runs.
    void StopDaemons()
    {
        Stop(m_keyring);
        Stop(m_bus);
    }

private slots:
    void initTestCase();
    void keyOfAnAccount_data();
    void keyOfAnAccount();
    void keyStaysAsStored();
    void withoutKeyring();
    void roundTrip_data();
    void roundTrip();
    void keysApart();
    void lockedKeyring();
    void keyringGone();

private:
    bool StartKeyring();
    // No file under the temporary home holds the text in clear.
    QString PlainFileWith(const QString &password) const;

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    bool m_keyringTried = false;
};

void TestKeyring::initTestCase()
{
    for (const char *tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/deps.sh)").arg(QString::fromLatin1(tool))));
    }
    QVERIFY(m_home.isValid());
    // Everything the keyring, QtKeychain or Qt might write lies under the temporary home.
    const QString root = m_home.path();
    const QStringList dirs {QStringLiteral("home"), QStringLiteral("data"), QStringLiteral("config"),
                            QStringLiteral("cache"), QStringLiteral("run")};
    for (const QString &d : dirs)
        QVERIFY(QDir(root).mkpath(d));
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QList<std::pair<const char *, QString>> vars {{"HOME", root + QStringLiteral("/home")},
                                                        {"XDG_DATA_HOME", root + QStringLiteral("/data")},
                                                        {"XDG_CONFIG_HOME", root + QStringLiteral("/config")},
                                                        {"XDG_CACHE_HOME", root + QStringLiteral("/cache")},
                                                        {"XDG_RUNTIME_DIR", root + QStringLiteral("/run")}};
    for (const auto &[name, value] : vars)
        qputenv(name, value.toUtf8());
    // QtKeychain chooses its backend by the desktop once a process; here the Secret Service.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_SESSION_VERSION", "KDE_FULL_SESSION"})
        qunsetenv(name);

    // A bus that starts nothing by itself: no keyring until the test runs one.
    const QString conf = root + QStringLiteral("/bus.conf");
    QFile c(conf);
    QVERIFY(c.open(QIODevice::WriteOnly));
    c.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
            "<listen>unix:dir="
            + root.toUtf8() + "/run</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>\n");
    c.close();
    m_bus = StartDaemon(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--config-file=") + conf, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                        QProcessEnvironment::systemEnvironment());
    QVERIFY(m_bus);
    QByteArray address;
    for (QElapsedTimer t; !t.isValid() || (t.elapsed() < 5000 && !address.endsWith('\n'));) {
        if (!t.isValid())
            t.start();
        m_bus->waitForReadyRead(200);
        address += m_bus->readAllStandardOutput();
    }
    address = address.trimmed();
    QVERIFY2(!address.isEmpty(), "dbus-daemon told no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    m_env = QProcessEnvironment::systemEnvironment();
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

// Two books in one account share a password; anything that names another account does not.
void TestKeyring::keyOfAnAccount_data()
{
    QTest::addColumn<QString>("url1");
    QTest::addColumn<QString>("user1");
    QTest::addColumn<QString>("url2");
    QTest::addColumn<QString>("user2");
    QTest::addColumn<bool>("same");
    const QString base = QStringLiteral("https://dav.example.cz/dav/addressbooks/jan/");
    QTest::newRow("two collections of one account") << base + QStringLiteral("rodina/") << "jan" << base + QStringLiteral("prace/") << "jan" << true;
    QTest::newRow("host in capitals") << "https://DAV.Example.CZ/x/" << "jan" << base << "jan" << true;
    QTest::newRow("default port written out") << "https://dav.example.cz:443/x/" << "jan" << base << "jan" << true;
    QTest::newRow("credentials in the URL") << "https://eva:tajne@dav.example.cz/x/" << "jan" << base << "jan" << true;
    QTest::newRow("another user") << base << "eva" << base << "jan" << false;
    QTest::newRow("user names keep their case") << base << "Jan" << base << "jan" << false;
    QTest::newRow("plain http") << "http://dav.example.cz/dav/addressbooks/jan/" << "jan" << base << "jan" << false;
    QTest::newRow("another port") << "https://dav.example.cz:8443/dav/addressbooks/jan/" << "jan" << base << "jan" << false;
    QTest::newRow("another host") << "https://dav.example.com/dav/addressbooks/jan/" << "jan" << base << "jan" << false;
}

void TestKeyring::keyOfAnAccount()
{
    QFETCH(QString, url1);
    QFETCH(QString, user1);
    QFETCH(QString, url2);
    QFETCH(QString, user2);
    QFETCH(bool, same);
    QCOMPARE(SyncPasswordKey(QUrl(url1), user1) == SyncPasswordKey(QUrl(url2), user2), same);
}

// A changed form of the key would lose every password the keyrings already hold.
void TestKeyring::keyStaysAsStored()
{
    QCOMPARE(SyncPasswordKey(QUrl(QStringLiteral("https://Dav.Example.cz/dav/jan/kontakty/")), QStringLiteral("jan")),
             QStringLiteral("jan@https://dav.example.cz"));
    QCOMPARE(SyncPasswordKey(QUrl(QStringLiteral("http://localhost:5232/jan/")), QString::fromUtf8("jan.novák@example.cz")),
             QString::fromUtf8("jan.novák@example.cz@http://localhost:5232"));
}

// A bus without any keyring: every call says so at once, and the window says why.
void TestKeyring::withoutKeyring()
{
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets));
    TKeychainPasswords store;
    QElapsedTimer t;
    t.start();
    QString password = QStringLiteral("před");
    QCOMPARE(store.Read(QStringLiteral("jan@https://dav.example.cz"), password), TPasswordResult::NoKeyring);
    QCOMPARE(password, QStringLiteral("před"));
    QVERIFY(!store.LastDetail().isEmpty());
    QCOMPARE(store.Write(QStringLiteral("jan@https://dav.example.cz"), QStringLiteral("tajne-bez-klicenky")), TPasswordResult::NoKeyring);
    QCOMPARE(store.Remove(QStringLiteral("jan@https://dav.example.cz")), TPasswordResult::NoKeyring);
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(PlainFileWith(QStringLiteral("tajne-bez-klicenky")).isEmpty());

    const QString why = SyncText::KeyringFailure(TPasswordResult::NoKeyring);
    QVERIFY(why.contains(QString::fromUtf8("neběží úložiště hesel")));
    QVERIFY(why.contains(QString::fromUtf8("zeptá při každé synchronizaci")));
    QVERIFY(SyncText::KeyringFailure(TPasswordResult::Ok).isEmpty());
    for (TPasswordResult r : {TPasswordResult::NotFound, TPasswordResult::Denied, TPasswordResult::Failed})
        QVERIFY(!SyncText::KeyringFailure(r).isEmpty() && SyncText::KeyringFailure(r) != why);
}

bool TestKeyring::StartKeyring()
{
    if (m_keyringTried)
        return m_keyring && m_keyring->state() == QProcess::Running;
    m_keyringTried = true;
    // A fresh home: the daemon makes the login keyring with the password on its input, unlocked.
    m_keyring = StartDaemon(QStringLiteral("gnome-keyring-daemon"),
                            {QStringLiteral("--replace"), QStringLiteral("--foreground"),
                             QStringLiteral("--components=secrets"), QStringLiteral("--unlock")},
                            m_env);
    if (!m_keyring)
        return false;
    m_keyring->write("heslo-klicenky");
    m_keyring->closeWriteChannel();
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 5000;) {
        if (!t.isValid())
            t.start();
        if (bus->isServiceRegistered(kSecrets))
            return true;
        QTest::qWait(50);
    }
    return false;
}

QString TestKeyring::PlainFileWith(const QString &password) const
{
    const QByteArray needle = password.toUtf8();
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return f.fileName();
    }
    return {};
}

// Each password goes in and out unchanged, is the keyring's own item, replaces itself
// when written again and leaves with Remove; never a plain file with it.
void TestKeyring::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty (a server that asks none)") << QString();
    QTest::newRow("plain") << QStringLiteral("Tajne-Heslo-7Q");
    QTest::newRow("Czech letters") << QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy");
    QTest::newRow("spaces around and inside") << QStringLiteral("  mezera uvnitr i kolem  ");
    QTest::newRow("a newline") << QString::fromUtf8("první řádek\ndruhý řádek\n");
    QTest::newRow("1000 characters") << Long1000();
}

void TestKeyring::roundTrip()
{
    QVERIFY2(StartKeyring(), "gnome-keyring-daemon did not come up on the test's bus");
    QFETCH(QString, password);
    const QString key = SyncPasswordKey(QUrl(QStringLiteral("https://dav.example.cz/dav/jan/")), QStringLiteral("jan"));
    TKeychainPasswords store;

    QCOMPARE(store.Write(key, password), TPasswordResult::Ok);
    QString read;
    QCOMPARE(store.Read(key, read), TPasswordResult::Ok);
    QCOMPARE(read, password);
    QCOMPARE(QString::fromUtf8(LookUp(key)), password);

    const QString changed = password + QString::fromUtf8("-změna");
    QCOMPARE(store.Write(key, changed), TPasswordResult::Ok);
    QCOMPARE(store.Read(key, read), TPasswordResult::Ok);
    QCOMPARE(read, changed);
    QCOMPARE(ItemsUnder(key), 1);

    const QString plain = password.isEmpty() ? QString() : PlainFileWith(password);
    QVERIFY2(plain.isEmpty(), qPrintable(plain));

    QCOMPARE(store.Remove(key), TPasswordResult::Ok);
    QCOMPARE(store.Remove(key), TPasswordResult::Ok); // nothing left to remove is no failure
    read = QStringLiteral("před");
    QCOMPARE(store.Read(key, read), TPasswordResult::NotFound);
    QCOMPARE(read, QStringLiteral("před"));
    QCOMPARE(ItemsUnder(key), 0);
}

// Keys of other accounts, and the same key of another program, stay apart.
void TestKeyring::keysApart()
{
    QVERIFY2(StartKeyring(), "gnome-keyring-daemon did not come up on the test's bus");
    const QUrl server(QStringLiteral("https://dav.example.cz/dav/"));
    const QString jan = SyncPasswordKey(server, QStringLiteral("jan"));
    const QString eva = SyncPasswordKey(server, QStringLiteral("eva"));
    const QString janHttp = SyncPasswordKey(QUrl(QStringLiteral("http://dav.example.cz/dav/")), QStringLiteral("jan"));
    TKeychainPasswords store;
    QCOMPARE(store.Write(jan, QStringLiteral("heslo-jana")), TPasswordResult::Ok);
    QCOMPARE(store.Write(eva, QStringLiteral("heslo-evy")), TPasswordResult::Ok);
    QString read;
    QCOMPARE(store.Read(janHttp, read), TPasswordResult::NotFound);
    QCOMPARE(store.Read(jan, read), TPasswordResult::Ok);
    QCOMPARE(read, QStringLiteral("heslo-jana"));
    QCOMPARE(store.Read(eva, read), TPasswordResult::Ok);
    QCOMPARE(read, QStringLiteral("heslo-evy"));

    QCOMPARE(store.Remove(jan), TPasswordResult::Ok);
    QCOMPARE(store.Read(jan, read), TPasswordResult::NotFound);
    QCOMPARE(store.Read(eva, read), TPasswordResult::Ok);
    QCOMPARE(read, QStringLiteral("heslo-evy"));

    // Another program's item under the same user name is not ours.
    const TTool other = Tool({QStringLiteral("secret-tool"), QStringLiteral("store"), QStringLiteral("--label=jiny"),
                              QStringLiteral("user"), jan, QStringLiteral("server"), QStringLiteral("jiny-program")},
                             "cizi-heslo");
    QCOMPARE(other.Status, 0);
    QCOMPARE(store.Read(jan, read), TPasswordResult::NotFound);
    QCOMPARE(store.Remove(eva), TPasswordResult::Ok);
}

// A keyring left locked (its owner refused to unlock it) is told as such, not as a
// password never kept, for which the window would offer to keep it.
void TestKeyring::lockedKeyring()
{
    QVERIFY2(StartKeyring(), "gnome-keyring-daemon did not come up on the test's bus");
    const QString key = SyncPasswordKey(QUrl(QStringLiteral("https://dav.example.cz/")), QStringLiteral("zamceny"));
    TKeychainPasswords store;
    QCOMPARE(store.Write(key, QStringLiteral("heslo-pod-zamkem")), TPasswordResult::Ok);
    QDBusMessage lock = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
    QCOMPARE(QDBusConnection::sessionBus().call(lock, QDBus::Block, 3000).type(), QDBusMessage::ReplyMessage);

    QString read = QStringLiteral("před");
    QCOMPARE(store.Read(key, read), TPasswordResult::Denied);
    QCOMPARE(read, QStringLiteral("před"));
    QCOMPARE(store.Read(key + QStringLiteral("x"), read), TPasswordResult::NotFound);
    QCOMPARE(store.Write(key, QStringLiteral("nove")), TPasswordResult::Denied);
    QVERIFY(SyncText::KeyringFailure(TPasswordResult::Denied).contains(QString::fromUtf8("zamčené")));
}

// The keyring ends while the program runs: told as no keyring, at once.
void TestKeyring::keyringGone()
{
    QVERIFY2(StartKeyring(), "gnome-keyring-daemon did not come up on the test's bus");
    Stop(m_keyring);
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 3000;) {
        if (!t.isValid())
            t.start();
        if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets))
            break;
        QTest::qWait(50);
    }
    TKeychainPasswords store;
    QElapsedTimer t;
    t.start();
    QString read;
    QCOMPARE(store.Read(QStringLiteral("jan@https://dav.example.cz"), read), TPasswordResult::NoKeyring);
    QCOMPARE(store.Write(QStringLiteral("jan@https://dav.example.cz"), QStringLiteral("x")), TPasswordResult::NoKeyring);
    QVERIFY(t.elapsed() < 5000);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestKeyring test;
        status = QTest::qExec(&test, argc, argv);
        test.StopDaemons();
    }
    return status;
}

#include "tst_keyring.moc"
