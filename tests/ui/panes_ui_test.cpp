// The two panes of the real program, driven as a user would: connect
// through quick connect, browse the loopback FTP peer, create, rename,
// delete and change permissions on the server and in a local folder.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/libreg_win.h"
#include "profiles/profilestore_win.h"
#include "res/resource.h"
#include "support/pane_driver_win.h"
#include "support/files_win.h"
#include "support/peers_win.h"
#include "support/program_driver_win.h"
#include "support/registry_fixture_win.h"

namespace {
void MakeFile(const std::string& path, const std::string& text = "data") {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

class Panes : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    port_ = PeerPort("ftp");
    ASSERT_NE(port_, 0) << "FTP peer not running";
    serverRoot_ = PeerFolder("ftp") + "\\root\\paneui";
    RemoveTree(serverRoot_);
    CreateDirectoryA(serverRoot_.c_str(), nullptr);
    CreateDirectoryA((serverRoot_ + "\\alpha").c_str(), nullptr);
    CreateDirectoryA((serverRoot_ + "\\alpha\\inner").c_str(), nullptr);
    CreateDirectoryA((serverRoot_ + "\\beta").c_str(), nullptr);
    MakeFile(serverRoot_ + "\\alpha\\inner\\deep.txt");
    MakeFile(serverRoot_ + "\\notes.txt");

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    localRoot_ = std::string(temp) + "vorto-panes-ui";
    RemoveTree(localRoot_);
    CreateDirectoryA(localRoot_.c_str(), nullptr);
    CreateDirectoryA((localRoot_ + "\\sub").c_str(), nullptr);
    MakeFile(localRoot_ + "\\keep.txt");
    MakeFile(localRoot_ + "\\sub\\victim.txt");
  }

  void TearDown() override {
    KillProgram(program_);
    RemoveTree(serverRoot_);
    RemoveTree(localRoot_);
    RegistryTest::TearDown();
  }

  // Quick connect with the stored record supplying port and folders.
  void ConnectQuick(const std::string& localFolder = "") {
    ServerProfile p;
    SetDefaultProfile(p);
    p.ftpPort = port_;
    std::strcpy(p.remoteFolder, "/paneui");
    std::strcpy(p.localFolder, localFolder.empty() ? localRoot_.c_str() : localFolder.c_str());
    ProfileLists lists;
    SetDefaultLists(lists);
    ASSERT_TRUE(SaveProfile("Quick Connect", p, lists));
    ASSERT_TRUE(StartProgram("ftp://tester:secret@127.0.0.1", program_));
    ASSERT_TRUE(ServerAt("/paneui")) << WindowText(Server());
    ASSERT_TRUE(ServerShows("alpha"));
  }

  // The text of a pane's address box.
  std::string AddressText(HWND pane) {
    HWND rebar = FindWindowExA(pane, nullptr, "ReBarWindow32", nullptr);
    return WindowText(GetDlgItem(rebar, 264));
  }
  HWND Server() { return GetDlgItem(program_.mainWindow, IDC_SERVER_PANE); }
  HWND Local() { return GetDlgItem(program_.mainWindow, IDC_LOCAL_PANE); }
  bool ServerAt(const std::string& path) {
    return WaitUntil([&] { return WindowText(Server()) == "127.0.0.1 " + path; }, 15000);
  }
  bool ServerShows(const std::string& name, bool shown = true) {
    return WaitUntil([&] { return PaneHasItem(program_, Server(), name) == shown; }, 15000);
  }
  bool LocalShows(const std::string& name, bool shown = true) {
    return WaitUntil([&] { return PaneHasItem(program_, Local(), name) == shown; }, 10000);
  }
  void Command(HWND pane, int id) { SendMessageA(pane, WM_COMMAND, id, 0); }
  // For commands that open a modal box: the sender must not wait for it.
  void PostCommand(HWND pane, int id) { PostMessageA(pane, WM_COMMAND, id, 0); }
  void Open(HWND pane, const std::string& name) {
    ASSERT_TRUE(SelectPaneItem(program_, pane, name)) << name;
    Command(pane, CMD_OPEN);
  }

  int port_ = 0;
  std::string serverRoot_, localRoot_;
  RunningProgram program_;
};
}  // namespace

TEST_F(Panes, ServerPaneBrowsesBackForwardUpAndHome) {
  ConnectQuick();
  Open(Server(), "alpha");
  ASSERT_TRUE(ServerAt("/paneui/alpha"));
  ASSERT_TRUE(ServerShows("inner"));
  Open(Server(), "inner");
  ASSERT_TRUE(ServerAt("/paneui/alpha/inner"));
  EXPECT_TRUE(ServerShows("deep.txt"));
  EXPECT_EQ(AddressText(Server()), "/paneui/alpha/inner");

  Command(Server(), CMD_BACK);
  EXPECT_TRUE(ServerAt("/paneui/alpha"));
  Command(Server(), CMD_BACK);
  EXPECT_TRUE(ServerAt("/paneui"));
  Command(Server(), CMD_FORWARD);
  EXPECT_TRUE(ServerAt("/paneui/alpha"));
  Command(Server(), CMD_UP);
  EXPECT_TRUE(ServerAt("/paneui"));
  Command(Server(), CMD_UP);
  EXPECT_TRUE(ServerAt("/"));
  EXPECT_TRUE(ServerShows("paneui"));
  Command(Server(), CMD_HOME);
  EXPECT_TRUE(ServerAt("/paneui"));
  EXPECT_TRUE(ServerShows("notes.txt"));
  // Every finished action says so in the status bar (the progress title).
  HWND status = GetDlgItem(program_.mainWindow, IDC_STATUSBAR);
  std::string part;
  EXPECT_TRUE(WaitUntil([&] {
    part = StatusBarPart(program_, status, 0);
    return part.rfind("Done", 0) == 0;
  }, 5000)) << part;
}

TEST_F(Panes, ServerPaneCreatesRenamesAndDeletes) {
  ConnectQuick();
  // A new folder under a typed name.
  PostCommand(Server(), CMD_NEW_FOLDER);
  ASSERT_TRUE(TypeIntoLabelEdit(Server(), "made"));
  // The label shows the name at once; the server has it when the job ran.
  EXPECT_TRUE(WaitUntil([&] { return IsDirectory(serverRoot_ + "\\made"); }, 10000));

  // A new file whose name is taken is refused with a message.
  PostCommand(Server(), CMD_NEW_FILE);
  ASSERT_TRUE(TypeIntoLabelEdit(Server(), "notes.txt", false));
  EXPECT_TRUE(AnswerDialog(program_, "Vorto", IDOK));
  PostCommand(Server(), CMD_NEW_FILE);
  ASSERT_TRUE(TypeIntoLabelEdit(Server(), "fresh.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\fresh.txt"); }, 10000));
  ASSERT_TRUE(ServerShows("fresh.txt"));
  EXPECT_FALSE(IsDirectory(serverRoot_ + "\\fresh.txt"));

  // Rename onto an existing name is refused; a free name renames.
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "fresh.txt"));
  PostCommand(Server(), CMD_RENAME);
  ASSERT_TRUE(TypeIntoLabelEdit(Server(), "notes.txt", false));
  EXPECT_TRUE(AnswerDialog(program_, "Vorto", IDOK));
  EXPECT_TRUE(Exists(serverRoot_ + "\\fresh.txt"));
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "fresh.txt"));
  PostCommand(Server(), CMD_RENAME);
  ASSERT_TRUE(TypeIntoLabelEdit(Server(), "renamed.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\renamed.txt"); }, 10000));
  ASSERT_TRUE(ServerShows("renamed.txt"));
  EXPECT_FALSE(Exists(serverRoot_ + "\\fresh.txt"));

  // Deleting a folder with contents goes through the engine recursively.
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "alpha"));
  PostCommand(Server(), CMD_DELETE);
  ASSERT_TRUE(AnswerDialog(program_, "Vorto", IDYES));
  ASSERT_TRUE(ServerShows("alpha", false));
  EXPECT_FALSE(Exists(serverRoot_ + "\\alpha"));
  // Answering No keeps the file.
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "renamed.txt"));
  PostCommand(Server(), CMD_DELETE);
  ASSERT_TRUE(AnswerDialog(program_, "Vorto", IDNO));
  EXPECT_TRUE(Exists(serverRoot_ + "\\renamed.txt"));
}

TEST_F(Panes, ServerClipboardCopiesAndMovesWithinTheServer) {
  ConnectQuick();
  // Copy and paste into the same folder makes a copy under a new name.
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  Command(Server(), CMD_COPY);
  Command(Server(), CMD_PASTE);
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\Copy of notes.txt"); }, 15000));
  EXPECT_TRUE(Exists(serverRoot_ + "\\notes.txt"));
  // Cut here and paste in another folder moves.
  ASSERT_TRUE(ServerShows("beta"));
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  Command(Server(), CMD_CUT);
  Open(Server(), "beta");
  ASSERT_TRUE(ServerAt("/paneui/beta"));
  Command(Server(), CMD_PASTE);
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\beta\\notes.txt"); }, 15000));
  EXPECT_TRUE(ServerShows("notes.txt"));
  EXPECT_FALSE(Exists(serverRoot_ + "\\notes.txt"));
}

TEST_F(Panes, ServerPermissionsAreChangedOnTheServer) {
  ConnectQuick();
  // Without the owner's write bit the file reads as read-only through
  // drive Z:, which shows the mode the server's file system holds.
  for (const char* mode : {"444", "644"}) {
    ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
    PostCommand(Server(), CMD_PROPERTIES);
    HWND sheet = FindProgramDialog(program_, "notes.txt", IDOK);
    ASSERT_NE(sheet, nullptr);
    HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    SendMessageA(GetDlgItem(page, IDC_PROP_MODE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(mode));
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    const bool readOnly = std::strcmp(mode, "444") == 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          DWORD a = GetFileAttributesA((serverRoot_ + "\\notes.txt").c_str());
          return a != INVALID_FILE_ATTRIBUTES && ((a & FILE_ATTRIBUTE_READONLY) != 0) == readOnly;
        },
        10000))
        << mode;
    // The pane lists again after the job and keeps the entry selected.
    EXPECT_TRUE(ServerShows("notes.txt"));
  }
}

TEST_F(Panes, LocalPaneBrowsesCreatesRenamesAndDeletes) {
  HKEY key = OpenCommonKey(0);
  RegWriteString(key, "LocalDir", localRoot_.c_str());
  RegCloseKey(key);
  ASSERT_TRUE(StartProgram("", program_));
  ASSERT_TRUE(LocalShows("keep.txt"));
  Open(Local(), "sub");
  ASSERT_TRUE(LocalShows("victim.txt"));
  Command(Local(), CMD_BACK);
  ASSERT_TRUE(LocalShows("keep.txt"));
  Command(Local(), CMD_FORWARD);
  ASSERT_TRUE(LocalShows("victim.txt"));
  Command(Local(), CMD_UP);
  ASSERT_TRUE(LocalShows("sub"));

  // New folders count up from the names that exist.
  CreateDirectoryA((localRoot_ + "\\NewFolder").c_str(), nullptr);
  CreateDirectoryA((localRoot_ + "\\NewFolder2").c_str(), nullptr);
  Command(Local(), CMD_REFRESH);
  PostCommand(Local(), CMD_NEW_FOLDER);
  ASSERT_TRUE(TypeIntoLabelEdit(Local(), "NewFolder3"));
  EXPECT_TRUE(IsDirectory(localRoot_ + "\\NewFolder3"));
  PostCommand(Local(), CMD_NEW_FILE);
  ASSERT_TRUE(TypeIntoLabelEdit(Local(), "keep.txt", false));
  EXPECT_TRUE(AnswerDialog(program_, "Vorto", IDOK));
  PostCommand(Local(), CMD_NEW_FILE);
  ASSERT_TRUE(TypeIntoLabelEdit(Local(), "blank.txt"));
  EXPECT_TRUE(Exists(localRoot_ + "\\blank.txt"));

  ASSERT_TRUE(SelectPaneItem(program_, Local(), "blank.txt"));
  PostCommand(Local(), CMD_RENAME);
  ASSERT_TRUE(TypeIntoLabelEdit(Local(), "other.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Exists(localRoot_ + "\\other.txt"); }, 5000));
  EXPECT_FALSE(Exists(localRoot_ + "\\blank.txt"));

  // The delete acts on the path taken when it was asked for, even when
  // the pane has moved to another folder with a file of the same name
  // before the shell's question is answered.
  MakeFile(localRoot_ + "\\sub\\other.txt");
  ASSERT_TRUE(SelectPaneItem(program_, Local(), "other.txt"));
  PostCommand(Local(), CMD_DELETE_PERMANENT);
  HWND question = FindProgramDialog(program_, "", IDYES);
  ASSERT_NE(question, nullptr);
  Open(Local(), "sub");
  ASSERT_TRUE(LocalShows("victim.txt"));
  PostMessageA(question, WM_COMMAND, IDYES, 0);
  EXPECT_TRUE(WaitUntil([&] { return !Exists(localRoot_ + "\\other.txt"); }, 10000));
  EXPECT_TRUE(Exists(localRoot_ + "\\sub\\other.txt"));
}

// Not a check: shows both panes in each view for screenshots
// (tools/pane_screens.sh). Each view waits until VORTO_SHOT_DIR holds
// "<view>.done" (at most 20 s) after writing "<view>.ready".
TEST_F(Panes, DISABLED_ScreensOfEachView) {
  char dir[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("VORTO_SHOT_DIR", dir, sizeof dir)) GTEST_SKIP() << "VORTO_SHOT_DIR not set";
  for (int i = 0; i < 12; ++i) MakeFile(serverRoot_ + "\\report" + std::to_string(i) + (i % 3 ? ".txt" : ".bin"),
                                       std::string(static_cast<size_t>(i) * 700, 'x'));
  MakeFile(serverRoot_ + "\\.hidden");
  ConnectQuick();
  ASSERT_TRUE(ServerShows("report11.txt"));
  Open(Server(), "alpha");
  ASSERT_TRUE(ServerAt("/paneui/alpha"));
  Command(Server(), CMD_BACK);
  ASSERT_TRUE(ServerAt("/paneui"));
  ASSERT_TRUE(ServerShows("report11.txt"));
  SetForegroundWindow(program_.mainWindow);
  ShowWindow(program_.mainWindow, SW_MAXIMIZE);
  struct View {
    const char* name;
    int command;
    bool serverActive;
  } views[] = {{"details-server", CMD_VIEW_DETAILS, true}, {"list-server", CMD_VIEW_LIST, true},
               {"icons-server", CMD_VIEW_ICONS, true},     {"details-local", CMD_VIEW_DETAILS, false},
               {"list-local", CMD_VIEW_LIST, false},       {"icons-local", CMD_VIEW_ICONS, false}};
  for (const View& view : views) {
    Command(Server(), view.command);
    Command(Local(), view.command);
    SendMessageA(view.serverActive ? Server() : Local(), WM_COMMAND, CMD_FOCUS_LIST, 0);
    Sleep(500);
    std::string base = std::string(dir) + "\\" + view.name;
    MakeFile(base + ".ready");
    WaitUntil([&] { return Exists(base + ".done"); }, 20000);
  }
}

TEST_F(Panes, LocalClipboardMovesFilesBetweenFolders) {
  HKEY key = OpenCommonKey(0);
  RegWriteString(key, "LocalDir", localRoot_.c_str());
  RegCloseKey(key);
  ASSERT_TRUE(StartProgram("", program_));
  ASSERT_TRUE(LocalShows("keep.txt"));
  ASSERT_TRUE(SelectPaneItem(program_, Local(), "keep.txt"));
  Command(Local(), CMD_CUT);
  Open(Local(), "sub");
  ASSERT_TRUE(LocalShows("victim.txt"));
  Command(Local(), CMD_PASTE);
  EXPECT_TRUE(LocalShows("keep.txt"));
  EXPECT_TRUE(Exists(localRoot_ + "\\sub\\keep.txt"));
  EXPECT_FALSE(Exists(localRoot_ + "\\keep.txt"));
}

TEST_F(Panes, SynchronizedBrowsingFollowsTheLocalPane) {
  CreateDirectoryA((localRoot_ + "\\alpha").c_str(), nullptr);
  CreateDirectoryA((localRoot_ + "\\beta").c_str(), nullptr);
  ConnectQuick();
  Open(Server(), "alpha");
  ASSERT_TRUE(ServerAt("/paneui/alpha"));
  ASSERT_TRUE(LocalShows("alpha"));
  Open(Local(), "alpha");
  SendMessageA(program_.mainWindow, WM_COMMAND, CMD_SYNC_BROWSING, 0);
  // The local pane moves from ...\alpha to ...\beta: the server follows
  // from /paneui/alpha to /paneui/beta.
  Command(Local(), CMD_UP);
  EXPECT_TRUE(ServerAt("/paneui"));
  ASSERT_TRUE(LocalShows("beta"));
  Open(Local(), "beta");
  EXPECT_TRUE(ServerAt("/paneui/beta"));
  // A server folder without a local counterpart leaves the local pane.
  Command(Server(), CMD_UP);
  EXPECT_TRUE(ServerAt("/paneui"));
}

TEST_F(Panes, CopyToAndMoveToAnotherServerFolder) {
  ConnectQuick();
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  PostCommand(Server(), CMD_COPY_TO);
  HWND dialog = FindProgramDialog(program_, "Copy To", IDOK);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_DEST_TEXT)), "Copy 'notes.txt' to this server folder:");
  SendMessageA(GetDlgItem(dialog, IDC_DEST_FOLDER), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("beta"));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\beta\\notes.txt"); }, 15000));
  EXPECT_TRUE(Exists(serverRoot_ + "\\notes.txt"));

  ASSERT_TRUE(ServerShows("notes.txt"));
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  PostCommand(Server(), CMD_MOVE_TO);
  dialog = FindProgramDialog(program_, "Move To", IDOK);
  ASSERT_NE(dialog, nullptr);
  SendMessageA(GetDlgItem(dialog, IDC_DEST_FOLDER), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("/paneui/alpha"));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\alpha\\notes.txt"); }, 15000));
  EXPECT_TRUE(WaitUntil([&] { return !Exists(serverRoot_ + "\\notes.txt"); }, 5000));
}

TEST_F(Panes, LocalPaneGoesToSpecialFoldersThroughItsAddressBox) {
  HKEY key = OpenCommonKey(0);
  RegWriteString(key, "LocalDir", localRoot_.c_str());
  RegCloseKey(key);
  ASSERT_TRUE(StartProgram("", program_));
  ASSERT_TRUE(LocalShows("keep.txt"));
  char documents[MAX_PATH], desktop[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, FALSE));
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
  Command(Local(), CMD_MY_DOCUMENTS);
  EXPECT_TRUE(WaitUntil([&] { return AddressText(Local()) == documents; }, 5000)) << AddressText(Local());
  Command(Local(), CMD_DESKTOP);
  EXPECT_TRUE(WaitUntil([&] { return AddressText(Local()) == desktop; }, 5000)) << AddressText(Local());
  Command(Local(), CMD_BACK);
  EXPECT_TRUE(WaitUntil([&] { return AddressText(Local()) == documents; }, 5000)) << AddressText(Local());
}

namespace {
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(Panes, UploadAndDownloadMoveTheSelectionIntoTheOtherPanesFolder) {
  // Every byte value, with line ends among them: a binary file must arrive
  // untouched, a text file with its line ends converted.
  std::string binary;
  for (int i = 0; i < 200000; ++i) binary += static_cast<char>((i * 7919) % 256);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
  MakeFile(localRoot_ + "\\photo.bin", binary);
  MakeFile(localRoot_ + "\\keep.txt", text);
  MakeFile(serverRoot_ + "\\archive.bin", binary + "server");
  ConnectQuick();
  ASSERT_TRUE(LocalShows("photo.bin"));

  ASSERT_TRUE(SelectPaneItem(program_, Local(), "photo.bin"));
  Command(Local(), CMD_UPLOAD);
  EXPECT_TRUE(ServerShows("photo.bin"));  // the server pane refreshes after the job
  EXPECT_TRUE(ReadAll(serverRoot_ + "\\photo.bin") == binary);

  ASSERT_TRUE(SelectPaneItem(program_, Local(), "keep.txt"));
  Command(Local(), CMD_UPLOAD);
  EXPECT_TRUE(ServerShows("keep.txt"));
  std::string unixText = text;
  for (size_t at; (at = unixText.find("\r\n")) != std::string::npos;) unixText.erase(at, 1);
  EXPECT_TRUE(ReadAll(serverRoot_ + "\\keep.txt") == unixText);  // sent as text in automatic mode

  ASSERT_TRUE(SelectPaneItem(program_, Local(), "sub"));
  Command(Local(), CMD_UPLOAD);
  EXPECT_TRUE(ServerShows("sub"));
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\sub\\victim.txt"); }, 10000));

  ASSERT_TRUE(SelectPaneItem(program_, Server(), "archive.bin"));
  Command(Server(), CMD_DOWNLOAD);
  EXPECT_TRUE(LocalShows("archive.bin"));
  EXPECT_TRUE(ReadAll(localRoot_ + "\\archive.bin") == binary + "server");

  ASSERT_TRUE(SelectPaneItem(program_, Server(), "alpha"));
  Command(Server(), CMD_DOWNLOAD);
  EXPECT_TRUE(WaitUntil([&] { return Exists(localRoot_ + "\\alpha\\inner\\deep.txt"); }, 10000));
  EXPECT_EQ(ReadAll(localRoot_ + "\\alpha\\inner\\deep.txt"), "data");
}

TEST_F(Panes, SynchronizeShowsTheReviewAndMakesTheServerFolderMatch) {
  ConnectQuick();
  ASSERT_TRUE(LocalShows("keep.txt"));
  PostMessageA(program_.mainWindow, WM_COMMAND, CMD_SYNCHRONIZE, 0);
  HWND review = FindProgramDialog(program_, "Synchronize Folders", IDOK, 15000);
  ASSERT_NE(review, nullptr);
  // Deletes first: notes.txt, deep.txt; then alpha's folders, beta; then
  // the new folder and the new files.
  EXPECT_EQ(SendDlgItemMessageA(review, 1000, LVM_GETITEMCOUNT, 0, 0), 8);
  PostMessageA(review, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] {
    return Exists(serverRoot_ + "\\keep.txt") && Exists(serverRoot_ + "\\sub\\victim.txt") &&
           !Exists(serverRoot_ + "\\notes.txt") && !Exists(serverRoot_ + "\\alpha") && !Exists(serverRoot_ + "\\beta");
  }, 20000));
  EXPECT_TRUE(ServerShows("keep.txt"));
  EXPECT_TRUE(ServerShows("alpha", false));
}

namespace {
struct FoundControl {
  int id;
  const char* cls;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FoundControl*>(param);
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (GetDlgCtrlID(window) == find->id && std::strcmp(cls, find->cls) == 0) {
    find->found = window;
    return FALSE;
  }
  return TRUE;
}

// The error lines of the program's progress window.
std::vector<std::string> ReportedErrors(const RunningProgram& program) {
  HWND progress = FindProgramWindow(program, "Progress", 0);
  if (!progress) return {};
  FoundControl find = {IDC_ERROR_LIST, "SysListView32", nullptr};
  EnumChildWindows(progress, MatchControl, reinterpret_cast<LPARAM>(&find));
  return find.found ? ListViewTexts(program, find.found) : std::vector<std::string>();
}
}  // namespace

TEST_F(Panes, ADownloadOntoAFullDiskIsReportedAndLeavesNothingBehind) {
  const std::string disk = PeerFolder("smalldisk");
  if (Exists(disk + "\\unavailable")) GTEST_SKIP() << "no small disk could be mounted here";
  const std::string full = disk + "\\mnt";
  RemoveTree(full + "\\big.bin");
  MakeFile(serverRoot_ + "\\big.bin", std::string(1 << 20, 'x'));  // four times the disk
  ConnectQuick(full);
  ASSERT_TRUE(ServerShows("big.bin"));
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "big.bin"));
  Command(Server(), CMD_DOWNLOAD);
  std::vector<std::string> errors;
  EXPECT_TRUE(WaitUntil([&] { return !(errors = ReportedErrors(program_)).empty(); }, 20000));
  ASSERT_FALSE(errors.empty());
  // The system's reason, not a cut file or a success.
  EXPECT_NE(errors.back().find("[FtpGetFile] error code: 112"), std::string::npos) << errors.back();
  // Neither the file nor its temporary copy is left on the full disk.
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((full + "\\*.*").c_str(), &fd);
  int left = 0;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (std::strcmp(fd.cFileName, ".") && std::strcmp(fd.cFileName, "..")) ++left;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  EXPECT_EQ(left, 0);
}

TEST_F(Panes, PastingBetweenThePanesUploadsAndDownloads) {
  MakeFile(localRoot_ + "\\local-copy.bin", std::string(30000, '\x7f'));
  MakeFile(serverRoot_ + "\\server-copy.bin", std::string(40000, '\x01'));
  ConnectQuick();
  ASSERT_TRUE(LocalShows("local-copy.bin"));
  ASSERT_TRUE(ServerShows("server-copy.bin"));

  // Files copied in the local pane are uploaded by a paste in the server pane.
  ASSERT_TRUE(SelectPaneItem(program_, Local(), "local-copy.bin"));
  Command(Local(), CMD_COPY);
  Command(Server(), CMD_PASTE);
  EXPECT_TRUE(ServerShows("local-copy.bin"));
  EXPECT_TRUE(ReadAll(serverRoot_ + "\\local-copy.bin") == std::string(30000, '\x7f'));

  // Server items copied in the server pane are downloaded by a paste in the
  // local pane, and stay on the server.
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "server-copy.bin"));
  Command(Server(), CMD_COPY);
  Command(Local(), CMD_PASTE);
  EXPECT_TRUE(LocalShows("server-copy.bin"));
  EXPECT_TRUE(ReadAll(localRoot_ + "\\server-copy.bin") == std::string(40000, '\x01'));
  EXPECT_TRUE(Exists(serverRoot_ + "\\server-copy.bin"));
}

TEST_F(Panes, ADeleteAfterSavingAListingElsewhereDeletesOnlyTheFileShown) {
  const std::string elsewhere = localRoot_ + "-elsewhere";
  RemoveTree(elsewhere);
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  MakeFile(localRoot_ + "\\twin.txt", "shown");
  MakeFile(elsewhere + "\\twin.txt", "elsewhere");
  ConnectQuick();
  ASSERT_TRUE(LocalShows("twin.txt"));

  // "Save listing to file" into another folder, through the file dialog.
  PostCommand(Server(), CMD_SAVE_LISTING);
  HWND save = FindProgramDialog(program_, "", IDOK);
  ASSERT_NE(save, nullptr);
  HWND name = GetDlgItem(save, 1148);  // the file name box
  if (!name) name = GetDlgItem(save, 1152);
  ASSERT_NE(name, nullptr);
  // Into the folder first, as a user browses there, then the name.
  SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(elsewhere.c_str()));
  SendMessageA(save, WM_COMMAND, IDOK, 0);
  SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("listing.txt"));
  PostMessageA(save, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(save); }, 10000));
  ASSERT_TRUE(ServerShows("notes.txt"));

  ASSERT_TRUE(SelectPaneItem(program_, Local(), "twin.txt"));
  PostCommand(Local(), CMD_DELETE_PERMANENT);
  ASSERT_TRUE(AnswerDialog(program_, "", IDYES));
  EXPECT_TRUE(WaitUntil([&] { return !Exists(localRoot_ + "\\twin.txt"); }, 10000));
  EXPECT_TRUE(Exists(elsewhere + "\\twin.txt"));
  EXPECT_TRUE(LocalShows("twin.txt", false));
  EXPECT_TRUE(LocalShows("keep.txt"));
  KillProgram(program_);
  RemoveTree(elsewhere);
}

TEST_F(Panes, PropertiesAndCopyToActOnTheChosenItemsWhenAListingArrivesMeanwhile) {
  ConnectQuick();
  ASSERT_TRUE(ServerShows("notes.txt"));
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  PostCommand(Server(), CMD_PROPERTIES);
  HWND sheet = FindProgramDialog(program_, "notes.txt", IDOK);
  ASSERT_NE(sheet, nullptr);
  // A new listing replaces the pane's entries under the open sheet.
  MakeFile(serverRoot_ + "\\arrived.txt");
  SendMessageA(Server(), WM_COMMAND, CMD_REFRESH, 0);
  ASSERT_TRUE(ServerShows("arrived.txt"));
  HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  ASSERT_NE(page, nullptr);
  SendMessageA(GetDlgItem(page, IDC_PROP_MODE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("444"));
  PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  auto readOnly = [&](const char* name) {
    DWORD a = GetFileAttributesA((serverRoot_ + "\\" + name).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
  };
  EXPECT_TRUE(WaitUntil([&] { return readOnly("notes.txt"); }, 10000));
  EXPECT_FALSE(readOnly("arrived.txt"));

  ASSERT_TRUE(ServerShows("notes.txt"));
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  PostCommand(Server(), CMD_COPY_TO);
  HWND dialog = FindProgramDialog(program_, "Copy To", IDOK);
  ASSERT_NE(dialog, nullptr);
  MakeFile(serverRoot_ + "\\arrived2.txt");
  SendMessageA(Server(), WM_COMMAND, CMD_REFRESH, 0);
  ASSERT_TRUE(ServerShows("arrived2.txt"));
  SendMessageA(GetDlgItem(dialog, IDC_DEST_FOLDER), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("beta"));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return Exists(serverRoot_ + "\\beta\\notes.txt"); }, 15000));
  EXPECT_FALSE(Exists(serverRoot_ + "\\beta\\arrived2.txt"));
  SetFileAttributesA((serverRoot_ + "\\notes.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Panes, TheClipboardIsFreeWhileAPastedShellCopyAsksAndServerItemsGoOnDisconnect) {
  MakeFile(localRoot_ + "\\sub\\keep.txt", "old");
  ConnectQuick();
  ASSERT_TRUE(LocalShows("keep.txt"));
  ASSERT_TRUE(SelectPaneItem(program_, Local(), "keep.txt"));
  Command(Local(), CMD_COPY);
  Open(Local(), "sub");
  ASSERT_TRUE(LocalShows("victim.txt"));
  // The shell asks before replacing sub\keep.txt; meanwhile other programs
  // can use the clipboard.
  PostCommand(Local(), CMD_PASTE);
  HWND question = FindProgramDialog(program_, "", IDYES);
  ASSERT_NE(question, nullptr);
  const bool opened = OpenClipboard(nullptr) != 0;
  if (opened) CloseClipboard();
  EXPECT_TRUE(opened);
  PostMessageA(question, WM_COMMAND, IDYES, 0);
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(localRoot_ + "\\sub\\keep.txt") == "data"; }, 10000));

  // Server items on the clipboard belong to the connection they came from.
  const UINT serverFormat = RegisterClipboardFormatA("OstravineFtp");
  ASSERT_TRUE(SelectPaneItem(program_, Server(), "notes.txt"));
  Command(Server(), CMD_COPY);
  ASSERT_TRUE(IsClipboardFormatAvailable(serverFormat));
  SendMessageA(program_.mainWindow, WM_COMMAND, CMD_DISCONNECT, 0);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(Server()) == "Not connected"; }, 15000));
  EXPECT_FALSE(IsClipboardFormatAvailable(serverFormat));
}

TEST_F(Panes, TheFilterBoxMaskHidesFilesInBothPanesButNeverFolders) {
  MakeFile(serverRoot_ + "\\photo.bin");
  MakeFile(serverRoot_ + "\\readme.md");
  MakeFile(localRoot_ + "\\local.bin");
  ConnectQuick();
  ASSERT_TRUE(ServerShows("photo.bin"));
  ASSERT_TRUE(LocalShows("local.bin"));
  // The mask typed into the filter box and entered, with real keys.
  HWND box = GetDlgItem(GetDlgItem(program_.mainWindow, IDC_REBAR), IDC_FILTER_BAND);
  ASSERT_NE(box, nullptr);
  const POINT at = WindowCentre(box);
  HWND edit = reinterpret_cast<HWND>(SendMessageA(box, CBEM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(ClickAt(at.x, at.y));
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(program_) == edit; }, 10000));
  ASSERT_TRUE(Xdotool("type --delay 50 '*.txt;*.md'"));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(edit) == "*.txt;*.md"; }, 10000)) << WindowText(edit);
  ASSERT_TRUE(PressKeys("Return"));
  EXPECT_TRUE(ServerShows("photo.bin", false));
  EXPECT_TRUE(LocalShows("local.bin", false));
  EXPECT_EQ(PaneItems(program_, Server()), (std::vector<std::string>{"alpha", "beta", "notes.txt", "readme.md"}));
  EXPECT_EQ(PaneItems(program_, Local()), (std::vector<std::string>{"sub", "keep.txt"}));
  TakeScreenshot("filter-mask.png");

  // A folder uploaded under the mask leaves the files it hides behind.
  MakeFile(localRoot_ + "\\sub\\skip.bin");
  ASSERT_TRUE(SelectPaneItem(program_, Local(), "sub"));
  Command(Local(), CMD_UPLOAD);
  ASSERT_TRUE(ServerShows("sub"));  // the listing after the whole job
  EXPECT_TRUE(Exists(serverRoot_ + "\\sub\\victim.txt"));
  EXPECT_FALSE(Exists(serverRoot_ + "\\sub\\skip.bin"));
}
