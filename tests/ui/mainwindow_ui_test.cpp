// Starts the real vorto.exe and drives its main window by messages, the
// way a user's clicks and keys reach it.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/libreg_win.h"
#include "base/windowinfo.h"
#include "profiles/profilestore_win.h"
#include "res/resource.h"
#include "support/peers_win.h"
#include "support/program_fixture_win.h"
#include "support/registry_fixture_win.h"

namespace {
class MainWindow : public ProgramTest {
 protected:
  HWND Pane(int id) { return GetDlgItem(program_.mainWindow, id); }

  // Right edge of the local pane in the main window's client coordinates.
  int LocalPaneRight() {
    RECT rc;
    GetWindowRect(Pane(IDC_LOCAL_PANE), &rc);
    POINT pt = {rc.right, rc.top};
    ScreenToClient(program_.mainWindow, &pt);
    return pt.x;
  }

  int ClientWidth() {
    RECT rc;
    GetClientRect(program_.mainWindow, &rc);
    return rc.right;
  }

  void DragSplitter(int from, int to) {
    HWND w = program_.mainWindow;
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 200));
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(to), 200));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(to), 200));
  }
};

void SaveSite(const char* name) {
  ServerProfile p;
  SetDefaultProfile(p);
  std::strcpy(p.host, "127.0.0.1");
  p.anonymous = 1;
  ProfileLists lists;
  SetDefaultLists(lists);
  ASSERT_TRUE(SaveProfile(name, p, lists));
}

void PutWindowInfo(const WindowInfo& info, DWORD size) {
  auto bytes = EncodeWindowInfo(info);
  std::vector<BYTE> data(bytes.begin(), bytes.end());
  data.resize(size, 0);
  PutRawValue("Common", "WindowInfo", REG_BINARY, data.data(), size);
}

// Stores profile `name` reaching the FTP peer on `port` (host left empty
// for the quick-connect record, whose host comes from the address).
void SavePeerProfile(const char* name, int port, bool withHost) {
  ServerProfile p;
  SetDefaultProfile(p);
  if (withHost) {
    std::strcpy(p.host, "127.0.0.1");
    p.anonymous = 1;
    p.passive = 1;
    p.connections = 3;
  }
  p.ftpPort = port;
  ProfileLists lists;
  SetDefaultLists(lists);
  ASSERT_TRUE(SaveProfile(name, p, lists));
}

}  // namespace

TEST_F(MainWindow, NamedProfileBecomesCurrentAndClosingSavesState) {
  SaveSite("site1");
  Start("/C site1");
  EXPECT_TRUE(WaitUntil([&] { return WindowText(program_.mainWindow) == "site1 - Vorto"; }, 5000))
      << WindowText(program_.mainWindow);
  char cls[64];
  GetClassNameA(Pane(IDC_LOCAL_PANE), cls, sizeof cls);
  EXPECT_STREQ(cls, "VortoLocalFrame");
  GetClassNameA(Pane(IDC_SERVER_PANE), cls, sizeof cls);
  EXPECT_STREQ(cls, "VortoServerFrame");
  EXPECT_NE(GetDlgItem(program_.mainWindow, IDC_STATUSBAR), nullptr);

  int before = LocalPaneRight();
  SendMessageA(program_.mainWindow, WM_COMMAND, CMD_SPLITTER_RIGHT, 0);
  EXPECT_EQ(LocalPaneRight(), before + 2);
  int splitter = LocalPaneRight() + 3;

  CloseAndWait();
  DWORD type;
  std::vector<BYTE> stored;
  ASSERT_TRUE(GetRawValue("Common", "WindowInfo", type, stored));
  WindowInfo info;
  ASSERT_TRUE(DecodeWindowInfo(stored.data(), stored.size(), info));
  EXPECT_EQ(info.splitter, splitter);
  EXPECT_GT(info.right, info.left);
  EXPECT_FALSE(CommonString("LocalDir").empty());
}

TEST_F(MainWindow, StoredPlacementIsRestoredOnlyWhenTwentyFourBytes) {
  WindowInfo info{40, 30, 840, 630, SW_SHOWNORMAL, 300};
  PutWindowInfo(info, 24);
  Start("");
  RECT rc;
  GetWindowRect(program_.mainWindow, &rc);
  EXPECT_EQ(rc.left, 40);
  EXPECT_EQ(rc.top, 30);
  EXPECT_EQ(rc.right, 840);
  EXPECT_EQ(rc.bottom, 630);
  EXPECT_TRUE(WaitUntil([&] { return LocalPaneRight() == 300 - 3; }, 3000)) << LocalPaneRight();
  EXPECT_EQ(WindowText(program_.mainWindow), "Vorto");
  CloseAndWait();

  for (DWORD size : {23u, 25u}) {
    PutWindowInfo(info, size);
    Start("");
    GetWindowRect(program_.mainWindow, &rc);
    EXPECT_FALSE(rc.left == 40 && rc.right == 840) << size;
    EXPECT_NE(LocalPaneRight(), 297) << size;
    CloseAndWait();
  }
}

TEST_F(MainWindow, SplitterIsClampedToTenPixelsFromEitherEdge) {
  Start("");
  int splitter = LocalPaneRight() + 3;
  DragSplitter(splitter, 3);
  EXPECT_EQ(LocalPaneRight(), 10 - 3);
  DragSplitter(10, ClientWidth() - 2);
  EXPECT_EQ(LocalPaneRight(), ClientWidth() - 10 - 3);
  // A press away from the splitter does not move it.
  DragSplitter(200, 400);
  EXPECT_EQ(LocalPaneRight(), ClientWidth() - 10 - 3);
  CloseAndWait();
}

TEST_F(MainWindow, LocalFolderIsRestoredAndSavedAtExit) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string folder = std::string(temp) + "vorto-ui-folder";
  CreateDirectoryA(folder.c_str(), nullptr);
  HKEY key = OpenCommonKey(0);
  RegWriteString(key, "LocalDir", folder.c_str());
  RegCloseKey(key);
  Start("");
  CloseAndWait();
  EXPECT_EQ(CommonString("LocalDir"), folder);
  RemoveDirectoryA(folder.c_str());
}

TEST_F(MainWindow, BrokenSettingsAndHostileArgumentsDoNotStopTheStart) {
  PutRawValue("Common", "WindowInfo", REG_SZ, "not a placement", 16);
  std::vector<BYTE> odd(601, 0xff);
  PutRawValue("Common", "Accel", REG_BINARY, odd.data(), 601);
  const BYTE tools[] = {0x00, 0x08, 0xff, 0x00, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f};
  PutRawValue("Common", "Tools", REG_BINARY, tools, sizeof tools);
  const BYTE pikt[] = {0x00, 0x09, 0xff, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01};
  PutRawValue("Common", "PIKT", REG_BINARY, pikt, sizeof pikt);
  std::string longDir(5000, 'd');
  PutRawValue("Common", "LocalDir", REG_SZ, longDir.c_str(), static_cast<DWORD>(longDir.size() + 1));
  PutRawValue("Common", "CurrConfig", REG_BINARY, odd.data(), 100);
  PutRawValue("Common", "AutoShowProgress", REG_SZ, "x", 2);

  Start("/c " + std::string(300, 'n') + " -? /unknown");
  EXPECT_EQ(WindowText(program_.mainWindow), "Vorto");
  CloseAndWait();

  // A name with a backslash never turns into nested profile keys.
  Start("/c outer\\inner");
  Sleep(300);
  EXPECT_FALSE(AppKeyExists("Config\\outer"));
  KillProgram(program_);
}

TEST_F(MainWindow, CurrentProfileFromTheLastRunIsApplied) {
  SaveSite("remembered");
  HKEY key = OpenCommonKey(0);
  RegWriteString(key, "CurrConfig", "remembered");
  RegCloseKey(key);
  Start("");
  EXPECT_TRUE(WaitUntil([&] { return WindowText(program_.mainWindow) == "remembered - Vorto"; }, 5000));
  CloseAndWait();

  // A current profile that no longer exists gives way to quick connect.
  key = OpenCommonKey(0);
  RegWriteString(key, "CurrConfig", "gone");
  RegCloseKey(key);
  Start("");
  EXPECT_TRUE(WaitUntil([&] { return WindowText(program_.mainWindow) == "Quick Connect - Vorto"; }, 5000))
      << WindowText(program_.mainWindow);
  CloseAndWait();
}

TEST_F(MainWindow, ConnectsToAProfileAndDisconnectsWhenClosed) {
  int port = PeerPort("ftp");
  ASSERT_NE(port, 0) << "FTP peer not running";
  SavePeerProfile("peer", port, true);
  Start("/c peer");
  HWND server = Pane(IDC_SERVER_PANE);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(server) == "127.0.0.1 /"; }, 15000)) << WindowText(server);
  // Closing while connected disconnects first and ends well within the
  // five-second deadline.
  DWORD start = GetTickCount();
  PostMessageA(program_.mainWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitForExit(program_, 10000));
  EXPECT_LT(GetTickCount() - start, 6000u);
}

TEST_F(MainWindow, AnAddressOnTheCommandLineConnectsAndKeepsNoSecretInTheHistory) {
  int port = PeerPort("ftp");
  ASSERT_NE(port, 0) << "FTP peer not running";
  // The stored quick-connect record supplies what the address does not (the port).
  SavePeerProfile("Quick Connect", port, false);
  Start("ftp://tester:secret@127.0.0.1");
  HWND server = Pane(IDC_SERVER_PANE);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(server) == "127.0.0.1 /"; }, 15000)) << WindowText(server);
  EXPECT_EQ(WindowText(program_.mainWindow), "Quick Connect - Vorto");
  EXPECT_EQ(CommonString("QuickUrl00"), "127.0.0.1");
  DWORD type;
  std::vector<BYTE> data;
  EXPECT_FALSE(GetRawValue("Common", "QuickUrl01", type, data));
  CloseAndWait();
  // The quick-connect record was not saved back with the address's login.
  ServerProfile stored;
  ProfileLists lists;
  ASSERT_TRUE(LoadProfile("Quick Connect", stored, lists));
  EXPECT_STREQ(stored.user, "");
  EXPECT_STREQ(stored.host, "");
}

TEST_F(MainWindow, BarLayoutSurvivesARestartAndAForeignTagFallsBack) {
  Start("");
  HWND rebar = GetDlgItem(program_.mainWindow, IDC_REBAR);
  ASSERT_NE(rebar, nullptr);
  EXPECT_NE(GetDlgItem(rebar, 512), nullptr);
  EXPECT_NE(GetDlgItem(rebar, IDC_QUICK_BAND), nullptr);
  // Hiding the filter box is remembered.
  SendMessageA(program_.mainWindow, WM_COMMAND, CMD_TOGGLE_FILTER_BAND, 0);
  EXPECT_EQ(GetDlgItem(rebar, IDC_FILTER_BAND), nullptr);
  CloseAndWait();
  DWORD type;
  std::vector<BYTE> stored;
  ASSERT_TRUE(GetRawValue("Common", "RebarInfoMain", type, stored));
  ASSERT_GE(stored.size(), 16u);
  EXPECT_EQ(stored[4], 3);  // three bands left

  Start("");
  rebar = GetDlgItem(program_.mainWindow, IDC_REBAR);
  EXPECT_EQ(GetDlgItem(rebar, IDC_FILTER_BAND), nullptr);
  EXPECT_NE(GetDlgItem(rebar, 512), nullptr);
  CloseAndWait();

  stored[0] ^= 0x55;  // another tag: the built-in layout
  PutRawValue("Common", "RebarInfoMain", REG_BINARY, stored.data(), static_cast<DWORD>(stored.size()));
  Start("");
  rebar = GetDlgItem(program_.mainWindow, IDC_REBAR);
  EXPECT_NE(GetDlgItem(rebar, IDC_FILTER_BAND), nullptr);
  EXPECT_NE(GetDlgItem(rebar, IDC_TOOLS_BAND), nullptr);
  CloseAndWait();
}

TEST_F(MainWindow, AnAddressTypedIntoTheQuickConnectBarConnects) {
  int port = PeerPort("ftp");
  ASSERT_NE(port, 0) << "FTP peer not running";
  SavePeerProfile("Quick Connect", port, false);
  Start("");
  HWND bar = GetDlgItem(GetDlgItem(program_.mainWindow, IDC_REBAR), IDC_QUICK_BAND);
  ASSERT_NE(bar, nullptr);
  SendMessageA(GetDlgItem(bar, IDC_QUICK_ADDRESS), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>("ftp://tester:secret@127.0.0.1"));
  SendMessageA(bar, WM_COMMAND, IDC_QUICK_CONNECT, 0);
  HWND server = Pane(IDC_SERVER_PANE);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(server) == "127.0.0.1 /"; }, 15000)) << WindowText(server);
  HWND status = GetDlgItem(program_.mainWindow, IDC_STATUSBAR);
  std::string connections;
  EXPECT_TRUE(WaitUntil([&] {
    connections = StatusBarPart(program_, status, 2);
    return connections.find("Connections: ") == 0 && connections != "Connections: 0";
  }, 15000)) << connections;
  CloseAndWait();
  EXPECT_EQ(CommonString("QuickUrl00"), "127.0.0.1");
}

TEST_F(MainWindow, TitlesAndLockingAreStoredWithTheLayout) {
  Start("");
  SendMessageA(program_.mainWindow, WM_COMMAND, CMD_TOGGLE_LOCK_BANDS, 0);
  SendMessageA(program_.mainWindow, WM_COMMAND, CMD_TOGGLE_BAND_TITLES, 0);
  CloseAndWait();
  DWORD type;
  std::vector<BYTE> stored;
  ASSERT_TRUE(GetRawValue("Common", "RebarInfoMain", type, stored));
  ASSERT_GE(stored.size(), 16u);
  EXPECT_EQ(stored[8], 2);  // titles off (they were on), locked on
}
