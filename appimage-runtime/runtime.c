// The program at the front of every Ruvel POS AppImage. The squashfs image of the AppDir
// follows this ELF file; the runtime mounts it with squashfuse (FUSE) or, where FUSE is not
// available, extracts it to a temporary directory, then runs its AppRun with APPIMAGE set.
#define _GNU_SOURCE
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <squashfuse/ll.h>

#define EXIT_RUNTIME_FAILURE 127

static bool debug_enabled(void) { return getenv("RUVEL_APPIMAGE_DEBUG") != NULL; }

// The message comes from errno, so call this right after the failing call, before anything can
// change it.
static void fail(const char* what) {
  fprintf(stderr, "ruvel-appimage: %s: %s\n", what, strerror(errno));
}

// The squashfs image starts where the ELF file ends: after its section header table
// or its last section, whichever lies further.
static off_t elf_end(int fd) {
  Elf64_Ehdr eh;
  // The result -1 covers a read error, a short file and anything but a 64-bit ELF; main rejects it
  // together with 0.
  if (pread(fd, &eh, sizeof eh, 0) != (ssize_t)sizeof eh ||
      memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) {
    return -1;
  }
  // With e_shoff 10000 and 30 headers of 64 bytes the table ends at 11920. A section at 11900 with
  // 100 bytes would then move the end to 12000.
  off_t end = (off_t)(eh.e_shoff + (Elf64_Off)eh.e_shnum * eh.e_shentsize);
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (pread(fd, &sh, sizeof sh, (off_t)(eh.e_shoff + (Elf64_Off)i * eh.e_shentsize)) !=
        (ssize_t)sizeof sh) {
      return -1;
    }
    // A SHT_NOBITS section such as .bss has a size in memory but no bytes in the file; counting it
    // could push the offset past the start of the image.
    off_t section_end = (off_t)(sh.sh_offset + (sh.sh_type == SHT_NOBITS ? 0 : sh.sh_size));
    if (section_end > end) end = section_end;
  }
  return end;
}

// Returns only when execv fails, since success replaces this process. Slot 0 of args must be free
// for the AppRun path and the array must end with NULL.
static int exec_apprun(const char* appdir, char** args) {
  char apprun[PATH_MAX];
  snprintf(apprun, sizeof apprun, "%s/AppRun", appdir);
  setenv("APPDIR", appdir, 1);
  args[0] = apprun;
  execv(apprun, args);
  fail("cannot start AppRun");
  return EXIT_RUNTIME_FAILURE;
}

// ---- FUSE mode ------------------------------------------------------------------------

static void serve_mount(const char* image, off_t offset, const char* mountpoint, int ready_fd) {
  // The server outlives nothing of the caller's: it must not hold its terminal or pipes open.
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    if (!debug_enabled()) dup2(null_fd, STDERR_FILENO);
    // If descriptors 0 to 2 were closed at start, open may have returned one of them, and that one
    // has to stay open.
    if (null_fd > STDERR_FILENO) close(null_fd);
  }
  sqfs_ll* ll = sqfs_ll_open(image, (size_t)offset);
  // The server leaves only through _exit. Returning would let the child run on into the parent's
  // part of run_mounted.
  if (ll == NULL) _exit(1);
  struct fuse_lowlevel_ops ops;
  memset(&ops, 0, sizeof ops);
  ops.lookup = sqfs_ll_op_lookup;
  ops.forget = sqfs_ll_op_forget;
  ops.getattr = sqfs_ll_op_getattr;
  ops.readlink = sqfs_ll_op_readlink;
  ops.open = sqfs_ll_op_open;
  ops.read = sqfs_ll_op_read;
  ops.release = sqfs_ll_op_release;
  ops.opendir = sqfs_ll_op_opendir;
  ops.readdir = sqfs_ll_op_readdir;
  ops.releasedir = sqfs_ll_op_releasedir;
  ops.listxattr = sqfs_ll_op_listxattr;
  ops.getxattr = sqfs_ll_op_getxattr;
  ops.statfs = stfs_ll_op_statfs;
  ops.create = sqfs_ll_op_create;
  struct fuse_args args = FUSE_ARGS_INIT(0, NULL);
  if (fuse_opt_add_arg(&args, "ruvel-appimage") != 0 || fuse_opt_add_arg(&args, "-o") != 0 ||
      fuse_opt_add_arg(&args, "ro") != 0) {
    _exit(1);
  }
  sqfs_ll_chan ch;
  if (sqfs_ll_mount(&ch, mountpoint, &args, &ops, sizeof ops, ll) != SQFS_OK) _exit(1);
  // With these handlers SIGTERM ends the session loop instead of killing the process, so the
  // unmount and rmdir below still run. They are set before "M" is written because the parent may
  // go on at once after that.
  if (fuse_set_signal_handlers(ch.session) != 0) {
    sqfs_ll_unmount(&ch, mountpoint);
    _exit(1);
  }
  (void)!write(ready_fd, "M", 1);
  close(ready_fd);
  fuse_session_loop(ch.session);
  fuse_remove_signal_handlers(ch.session);
  sqfs_ll_unmount(&ch, mountpoint);
  rmdir(mountpoint);
  _exit(0);
}

// Execs AppRun from the mounted image. Returns -1 when mounting is not possible here, or the
// exit status when AppRun could not be started.
static int run_mounted(const char* image, off_t offset, char** args) {
  const char* tmp = getenv("TMPDIR") != NULL ? getenv("TMPDIR") : "/tmp";
  char mountpoint[PATH_MAX];
  snprintf(mountpoint, sizeof mountpoint, "%s/.mount_ruvel_XXXXXX", tmp);
  if (mkdtemp(mountpoint) == NULL) return -1;
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    rmdir(mountpoint);
    return -1;
  }
  pid_t parent = getpid();
  pid_t server = fork();
  if (server < 0) {
    rmdir(mountpoint);
    return -1;
  }
  if (server == 0) {
    close(ready[0]);
    // The mount lives as long as the application: it is this process once AppRun is exec'd.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between fork and prctl, and then no death signal would ever come. A
    // changed parent pid shows this.
    if (getppid() != parent) _exit(0);
    serve_mount(image, offset, mountpoint, ready[1]);
  }
  // Only the server may hold the write end now. If it exits before mounting, the read below gets
  // end of file (n == 0) instead of waiting forever.
  close(ready[1]);
  char state = 0;
  ssize_t n;
  do {
    n = read(ready[0], &state, 1);
  } while (n < 0 && errno == EINTR);
  close(ready[0]);
  if (n != 1 || state != 'M') {
    waitpid(server, NULL, 0);
    rmdir(mountpoint);
    return -1;
  }
  int rc = exec_apprun(mountpoint, args);
  // Reached only when AppRun did not start. The signal makes the server unmount and remove the
  // mountpoint itself.
  kill(server, SIGTERM);
  return rc;
}

// ---- extract-and-run mode ---------------------------------------------------------------

static bool safe_relative_path(const char* path) {
  // The path is joined to the extraction root, so each component must be a plain name:
  // "usr/bin/app" passes, while "/etc", "../x", "a/./b" and "a//b" are refused.
  if (path[0] == '/' || path[0] == '\0') return false;
  for (const char* p = path; *p != '\0';) {
    const char* slash = strchr(p, '/');
    size_t len = slash != NULL ? (size_t)(slash - p) : strlen(p);
    if (len == 0 || (len == 1 && p[0] == '.') || (len == 2 && p[0] == '.' && p[1] == '.')) {
      return false;
    }
    p += len + (slash != NULL ? 1 : 0);
  }
  return true;
}

static bool extract_file(sqfs* fs, sqfs_inode* inode, const char* dest, mode_t mode) {
  // O_EXCL makes the open fail if the name already exists, even as a symlink, so nothing is
  // overwritten or written through a link.
  int out = open(dest, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) return false;
  // Static keeps 1 MiB off the stack; all calls share it, so only one file can be extracted at a
  // time.
  static char buffer[1 << 20];
  sqfs_off_t size = (sqfs_off_t)inode->xtra.reg.file_size;
  for (sqfs_off_t pos = 0; pos < size;) {
    sqfs_off_t chunk =
        size - pos < (sqfs_off_t)sizeof buffer ? size - pos : (sqfs_off_t)sizeof buffer;
    // chunk goes in as the wanted size and comes back as the bytes read. A failed or empty read
    // just ends the loop; the size check at the end then reports the short file.
    if (sqfs_read_range(fs, inode, pos, &chunk, buffer) != SQFS_OK || chunk <= 0) break;
    for (sqfs_off_t done = 0; done < chunk;) {
      ssize_t w = write(out, buffer + done, (size_t)(chunk - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        close(out);
        return false;
      }
      done += w;
    }
    pos += chunk;
  }
  close(out);
  struct stat st;
  return stat(dest, &st) == 0 && st.st_size == size;
}

static bool extract_image(const char* image, off_t offset, const char* root) {
  int fd = open(image, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  sqfs fs;
  if (sqfs_init(&fs, fd, (size_t)offset) != SQFS_OK) {
    close(fd);
    return false;
  }
  sqfs_traverse trv;
  bool ok = sqfs_traverse_open(&trv, &fs, sqfs_inode_root(&fs)) == SQFS_OK;
  sqfs_err err = SQFS_OK;
  while (ok && sqfs_traverse_next(&trv, &err)) {
    // A directory is reported again when the walk leaves it, but it was already created on entry.
    if (trv.dir_end) continue;
    sqfs_inode inode;
    char dest[PATH_MAX];
    if (!safe_relative_path(trv.path) || sqfs_inode_get(&fs, &inode, trv.entry.inode) != SQFS_OK ||
        snprintf(dest, sizeof dest, "%s/%s", root, trv.path) >= (int)sizeof dest) {
      ok = false;
      break;
    }
    mode_t mode = inode.base.mode & 0777;
    switch (inode.base.mode & S_IFMT) {
      case S_IFDIR:
        // Owner rights are added because a read-only directory would block creating its files now
        // and removing them later.
        ok = mkdir(dest, mode | S_IRWXU) == 0;
        break;
      case S_IFREG:
        ok = extract_file(&fs, &inode, dest, mode | S_IRUSR | S_IWUSR);
        break;
      case S_IFLNK: {
        char target[PATH_MAX];
        size_t size = sizeof target;
        ok = sqfs_readlink(&fs, &inode, target, &size) == SQFS_OK && symlink(target, dest) == 0;
        break;
      }
      default:  // devices, sockets and fifos have no place in an AppDir
        break;
    }
  }
  // The walk stops with false both at its end and on an error; only err tells them apart.
  if (err != SQFS_OK) ok = false;
  sqfs_traverse_close(&trv);
  sqfs_destroy(&fs);
  close(fd);
  return ok;
}

static int remove_entry(const char* path, const struct stat* st, int flag, struct FTW* ftw) {
  (void)st;
  (void)flag;
  (void)ftw;
  return remove(path);
}

static pid_t app_pid = 0;

static void forward_signal(int sig) {
  // The check matters because kill with pid 0 would signal the whole process group, and with -1
  // every process it may reach.
  if (app_pid > 0) kill(app_pid, sig);
}

static int run_extracted(const char* image, off_t offset, char** args) {
  const char* tmp = getenv("TMPDIR") != NULL ? getenv("TMPDIR") : "/tmp";
  char root[PATH_MAX];
  snprintf(root, sizeof root, "%s/appimage_extracted_ruvel_XXXXXX", tmp);
  if (mkdtemp(root) == NULL) {
    fail("cannot create the extraction directory");
    return EXIT_RUNTIME_FAILURE;
  }
  int status = EXIT_RUNTIME_FAILURE;
  if (!extract_image(image, offset, root)) {
    fprintf(stderr, "ruvel-appimage: cannot extract the application image\n");
  } else {
    app_pid = fork();
    // The child must not return from here, or a failed exec would go on to the cleanup that
    // belongs to the parent.
    if (app_pid == 0) _exit(exec_apprun(root, args));
    if (app_pid > 0) {
      signal(SIGINT, forward_signal);
      signal(SIGTERM, forward_signal);
      signal(SIGHUP, forward_signal);
      int wstatus = 0;
      // A forwarded signal can interrupt the wait. Waiting again keeps the files in place until
      // the application has really ended.
      while (waitpid(app_pid, &wstatus, 0) < 0 && errno == EINTR) {
      }
      // Death by a signal is reported the way shells do it: SIGKILL (9) gives 137.
      status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
  }
  // FTW_DEPTH visits contents before their directory, which must be empty to be removed. FTW_PHYS
  // removes symlinks themselves and does not follow them out of the tree.
  nftw(root, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  return status;
}

int main(int argc, char** argv) {
  char image[PATH_MAX];
  // readlink adds no terminator, so one byte is kept back for it.
  ssize_t len = readlink("/proc/self/exe", image, sizeof image - 1);
  if (len <= 0) {
    fail("cannot find the AppImage file");
    return EXIT_RUNTIME_FAILURE;
  }
  image[len] = '\0';
  int fd = open(image, O_RDONLY | O_CLOEXEC);
  off_t offset = fd >= 0 ? elf_end(fd) : -1;
  if (fd >= 0) close(fd);
  if (offset <= 0) {
    fprintf(stderr, "ruvel-appimage: %s is not a readable AppImage\n", image);
    return EXIT_RUNTIME_FAILURE;
  }

  bool extract = getenv("APPIMAGE_EXTRACT_AND_RUN") != NULL &&
                 strcmp(getenv("APPIMAGE_EXTRACT_AND_RUN"), "1") == 0;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--appimage-offset") == 0) {
    printf("%lld\n", (long long)offset);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--appimage-extract-and-run") == 0) {
    extract = true;
    first = 2;
  }
  // AppRun gets argv[0] replaced and the remaining arguments unchanged.
  char** args = calloc((size_t)(argc - first + 2), sizeof *args);
  if (args == NULL) return EXIT_RUNTIME_FAILURE;
  // Slot 0 is left for exec_apprun and calloc's zeroes supply the final NULL. With argc 4 and
  // first 2 there are four slots: empty, argv[2], argv[3], NULL.
  for (int i = first; i < argc; ++i) args[i - first + 1] = argv[i];

  setenv("APPIMAGE", image, 1);
  setenv("ARGV0", argv[0], 1);
  if (!extract) {
    int status = run_mounted(image, offset, args);  // -1: FUSE is not available here
    // A status of 127 also ends here: the mount worked but AppRun did not start, so extraction is
    // not tried.
    if (status >= 0) return status;
  }
  return run_extracted(image, offset, args);
}
