#include "platform/update/detached_installer_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: these two rely on its types.
#include <softpub.h>
#include <wintrust.h>

#include <string>
#endif

namespace savdix {

#ifdef Q_OS_WIN
namespace {

// The system's verdict on the file's Authenticode signature: a complete chain to a trusted
// root with its revocation checked, and no prompt. The till has just downloaded the file, so
// it can reach the revocation lists; this runs off the UI thread.
bool authenticodeValid(const QString& filePath) {
    const std::wstring path = QDir::toNativeSeparators(filePath).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

}  // namespace
#endif

bool DetachedInstallerLauncher::isTrustedByPlatform(const QString& filePath) {
#ifdef Q_OS_WIN
    return authenticodeValid(filePath);
#else
    // No system-wide code signing here; the Ed25519 signature is the check.
    (void)filePath;
    return true;
#endif
}

bool DetachedInstallerLauncher::startDetached(const QString& filePath) {
    return QProcess::startDetached(filePath, {});
}

void DetachedInstallerLauncher::exitApplication(int code) { QCoreApplication::exit(code); }

}  // namespace savdix
