/*
 * Tests the server side of a login: reading the user list, checking an AUTHENTICATION line against
 * it, and keeping track of who is logged in. The authenticator parses the line and remembers the
 * user, while the access manager loads the users through the settings and keeps the logins. The
 * tests share one settings object and one user file, which initTestCase() writes first, but build
 * their own manager, so that no login carries over.
 */
#include "core/network/auth/ovnetworkauthenticator.h"
#include "core/network/auth/ovnetworkserveraccessmanager.h"
#include "core/network/auth/ovnetworkserveruserdata.h"
#include "tests/support/ovtestmain.h"

#include <QLoggingCategory>
#include <QSettings>

namespace {

// The store compares digests as text, so short ones will do.
const char usersFile[] = "admin:\r\n"
                         "    password: a1b2c3\r\n"
                         "    comment: roof: north\r\n"
                         "    roles: [ROLE_ADMIN]\r\n"
                         "x\n"
                         "gu:est:\n"
                         "\troles: [ ROLE_USER_RO ]\n"
                         "\tpassword: d4e5f6\n"
                         "\tno colon\n"
                         "both:\n"
                         "  password: 0708\n"
                         "  roles: [ROLE_ADMIN, ROLE_USER_RO]\n"
                         "open:\n"
                         "  roles: [ROLE_ADMIN]\n"
                         "unfinished:\n"
                         "password: a1b2c3\n";

// Puts each user on one line as name/password/comment/level, in the order of the store, so that a
// whole list is compared at once.
QStringList summaryOf(const OvNetworkServerUserData &store)
{
    QStringList lines;
    for (const auto &user : store.users())
        lines.append(
            QString("%1/%2/%3/%4").arg(user->name, user->password, user->comment, QString::number(user->level)));
    return lines;
}

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsUsers();
    void checksTheLine_data();
    void checksTheLine();
    void admitsAUserOnce();
    void recordOutlivesAReload();
    void logsNoDigest();

private:
    // Declared before m_settings, whose initialiser needs the path, and therefore also removed
    // after it.
    QTemporaryDir m_folder;
    QSettings m_settings{m_folder.filePath("server.ini"), QSettings::IniFormat};
};

void LoginTest::initTestCase()
{
    OvTest::writeFile(m_folder.filePath("users.yml"), usersFile);
    m_settings.setValue("pathes/users", m_folder.path());
    m_settings.setValue("files/users_file", "users.yml");
}

void LoginTest::readsUsers()
{
    using Store = OvNetworkServerUserData;
    // Role names become levels: ROLE_ADMIN is 255, ROLE_USER_RO 16, and a list of two roles
    // matches neither and gives -1. The colon inside gu:est is dropped, a comment ends at its
    // second colon, and unfinished is left out, as its password is not indented.
    QCOMPARE(summaryOf(Store(Store::YamlFile, m_folder.filePath("users.yml"))),
             (QStringList{"admin/a1b2c3/roof/255", "guest/d4e5f6//16", "both/0708//-1", "open///255"}));
    // Fields are name, password and level. A missing level means 255, one that is no number means
    // 0, and entries that are empty or have only a name are skipped.
    QCOMPARE(summaryOf(Store(Store::InlineList, "a:1;;b:2:16:more;c;d:3:high")),
             (QStringList{"a/1//255", "b/2//16", "d/3//0"}));
    // A directory cannot be read as a file and gives an empty list.
    QCOMPARE(summaryOf(Store(Store::YamlFile, "/")), QStringList());
}

void LoginTest::checksTheLine_data()
{
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("error");
    QTest::newRow("administrator") << "admin&AD4&a1b2c3" << 255 << 0;
    // Name and digest are the first and third fields. The second may be empty, and anything after
    // the third is ignored.
    QTest::newRow("extra fields") << "guest&&d4e5f6&more" << 16 << 0;
    QTest::newRow("nothing") << "" << 0 << 0;
    // With fewer than three fields there is nothing to check, so the level is 0 without an error
    // code. Code 1 is for a user or digest that does not match.
    QTest::newRow("two fields") << "admin&a1b2c3" << 0 << 0;
    QTest::newRow("another's digest") << "admin&AD4&d4e5f6" << 0 << 1;
    QTest::newRow("upper case") << "admin&AD4&A1B2C3" << 0 << 1;
    QTest::newRow("carriage return") << "admin&AD4&a1b2c3\r" << 0 << 1;
    // The stored password is empty and so is the digest sent, yet this must not count as a match.
    QTest::newRow("no password stored") << "open&AD4&" << 0 << 1;
    // The digest is right, so there is no error, but a level of -1 does not log the user in.
    QTest::newRow("unknown role") << "both&AD4&0708" << -1 << 0;
}

void LoginTest::checksTheLine()
{
    QFETCH(QString, credentials);
    QFETCH(int, level);
    OvNetworkServerAccessManager manager(&m_settings);
    OvNetworkAuthenticator authenticator;
    authenticator.setAccessManager(&manager);

    // A refusal leaves no mark, so a second try fares the same.
    for (int attempt = 0; attempt < (level > 0 ? 1 : 2); ++attempt) {
        QCOMPARE(int(authenticator.authenticate("AUTHENTICATION:" + credentials)), level);
        QTEST(authenticator.lastError(), "error");
        QCOMPARE(manager.isLoggedIn(authenticator.user().get()), level > 0);
    }
}

void LoginTest::admitsAUserOnce()
{
    OvNetworkServerAccessManager manager(&m_settings);
    OvNetworkAuthenticator authenticator;
    authenticator.setAccessManager(&manager);
    const QString line = "AUTHENTICATION:admin&AD4&a1b2c3";
    authenticator.authenticate(line);
    // A separate object with the same contents, to show that the manager recognises a user by the
    // data and not by the address.
    OvNetworkServerUser copy = *authenticator.user();

    // A second login gives level 0 and code 2, and the refusal leaves the first login standing, as
    // the logout below still finds it.
    QCOMPARE(int(authenticator.authenticate(line)), 0);
    QCOMPARE(authenticator.lastError(), 2);
    QCOMPARE(manager.loginUser(&copy), 0);
    QCOMPARE(manager.logoutUser(&copy), 1);
    QCOMPARE(manager.logoutUser(&copy), -1);
    // Once logged out, the same user is admitted again.
    QCOMPARE(int(authenticator.authenticate(line)), 255);
}

void LoginTest::recordOutlivesAReload()
{
    auto manager = std::make_unique<OvNetworkServerAccessManager>(&m_settings);
    OvNetworkAuthenticator authenticator;
    authenticator.setAccessManager(manager.get());
    authenticator.authenticate("AUTHENTICATION:admin&AD4&a1b2c3");

    // The old manager is destroyed here, and the record must live on because the authenticator
    // still holds it. The new manager starts without any logins.
    manager = std::make_unique<OvNetworkServerAccessManager>(&m_settings);
    QCOMPARE(int(authenticator.user()->level), 255);
    QVERIFY(!manager->isLoggedIn(authenticator.user().get()));
}

void LoginTest::logsNoDigest()
{
    // Static because the handler is a plain function pointer, so its lambda cannot capture a local
    // variable.
    static QString log;
    QLoggingCategory::setFilterRules("*.debug=true");
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { log += text; });
    OvNetworkServerAccessManager manager(&m_settings);
    OvNetworkAuthenticator authenticator;
    authenticator.setAccessManager(&manager);
    authenticator.authenticate("AUTHENTICATION:admin&AD4&a1b2c3");
    // Restored before the checks, so that their own messages do not end up in the log.
    qInstallMessageHandler(previous);

    // Shows that debug output was recorded at all. Otherwise the next check would pass on an empty
    // log.
    QVERIFY(log.contains("Add username -> admin"));
    QVERIFY(!log.contains("a1b2c3"));
}

OV_TEST_MAIN(LoginTest)
#include "tst_login.moc"
