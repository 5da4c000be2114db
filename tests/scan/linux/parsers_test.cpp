// The Linux readers' parsers over captured samples of their files.
#include <gtest/gtest.h>

#include "platform/linux/meminfo.h"
#include "platform/linux/mountinfo.h"
#include "platform/linux/os_release.h"
#include "platform/linux/proc_stat.h"
#include "platform/linux/processors.h"

namespace qc {
namespace {

TEST(Meminfo, TotalAndAvailableInBytes) {
  const char* sample =
      "MemTotal:       24664304 kB\n"
      "MemFree:         1203044 kB\n"
      "MemAvailable:   19876540 kB\n"
      "Buffers:          402312 kB\n";
  auto status = parse_meminfo(sample);
  ASSERT_TRUE(status.ok());
  // Values are given in kB and come back multiplied by 1024.
  EXPECT_EQ(status->total_bytes, 24664304ull * 1024);
  EXPECT_EQ(status->available_bytes, 19876540ull * 1024);

  // The broken texts lack MemAvailable, lack a number, use a longer key that only starts with
  // MemTotal, or are empty. Each one fails rather than giving a partial figure.
  for (const char* broken : {"MemTotal: 100 kB\nMemFree: 50 kB\n", "MemTotal: kB\nMemAvailable: 5 kB\n",
                             "MemTotalX: 1 kB\nMemAvailable: 5 kB\n", ""}) {
    EXPECT_FALSE(parse_meminfo(broken).ok()) << broken;
  }
}

TEST(ProcStat, ProcessorLinesInOrderWithoutTheTotal) {
  const char* sample =
      "cpu  2728285 66968 1103946 26721226 8992 0 23687 0 45385 0\n"
      "cpu0 1393280 32966 572056 13343292 6130 0 17875 0 23933 0\n"
      "cpu1 1335005 34002 531890 13377934 2862 0 5812 0 21452 0\n"
      "intr 114930548 113199788 3 0 5 263 0 4\n"
      "ctxt 195987650\n";
  // The aggregate "cpu" line is skipped, and only the cpuN lines are kept, in file order.
  auto processors = parse_proc_stat(sample);
  ASSERT_EQ(processors.size(), 2u);
  // Idle ticks are the fourth and fifth fields, and total ticks sum the first eight fields,
  // leaving out the last two.
  EXPECT_EQ(processors[0].idle_ticks, 13343292u + 6130u);
  EXPECT_EQ(processors[0].total_ticks, 1393280u + 32966u + 572056u + 13343292u + 6130u + 0u + 17875u + 0u);
  EXPECT_EQ(processors[1].idle_ticks, 13377934u + 2862u);
  // Old kernels give only the first four states.
  auto old = parse_proc_stat("cpu0 10 0 10 80\n");
  ASSERT_EQ(old.size(), 1u);
  // With only four fields present, the total is 10 + 0 + 10 + 80 = 100.
  EXPECT_EQ(old[0].total_ticks, 100u);
}

TEST(ProcStat, IdleShareBetweenTwoSamples) {
  struct Case {
    ProcessorTimes earlier, later;
    IdleReading::Kind kind;
    double idle_percent;
  };
  // Idle share is idle delta over total delta: (175-100)/(300-200) = 75%. A zero or negative total
  // delta, or an idle counter that went back, gives no value. An idle delta above the total delta,
  // as in 150/100, is capped at 100.
  const Case cases[] = {
      {{100, 200}, {175, 300}, IdleReading::Kind::value, 75.0},
      {{100, 200}, {100, 300}, IdleReading::Kind::value, 0.0},
      {{100, 200}, {100, 200}, IdleReading::Kind::no_value, 0.0},  // back to back within one tick
      {{100, 200}, {90, 300}, IdleReading::Kind::no_value, 0.0},   // counter went back
      {{100, 200}, {150, 150}, IdleReading::Kind::no_value, 0.0},
      {{100, 200}, {250, 300}, IdleReading::Kind::value, 100.0},  // skewed states stay within 100
  };
  for (const Case& c : cases) {
    IdleReading reading = idle_between(c.earlier, c.later);
    EXPECT_EQ(reading.kind, c.kind);
    if (c.kind == IdleReading::Kind::value) {
      EXPECT_DOUBLE_EQ(reading.idle_percent, c.idle_percent);
    }
  }
}

TEST(Mountinfo, SplitsTheFieldsAroundTheOptionalOnes) {
  // Fields are found around the " - " separator, so any number of optional tags, from none to two
  // here, may sit before it. The octal escape \040 in the mount point decodes to a space.
  auto kernel_doc = split_mountinfo_line(
      "36 35 98:0 /mnt1 /mnt/parent\\040dir rw,noatime master:1 - ext3 /dev/root rw,errors=continue");
  ASSERT_TRUE(kernel_doc);
  EXPECT_EQ(kernel_doc->major, 98u);
  EXPECT_EQ(kernel_doc->minor, 0u);
  EXPECT_EQ(kernel_doc->mount_point, "/mnt/parent dir");
  EXPECT_EQ(kernel_doc->file_system, "ext3");
  EXPECT_EQ(kernel_doc->source, "/dev/root");

  auto no_optional = split_mountinfo_line("27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard");
  ASSERT_TRUE(no_optional);
  EXPECT_EQ(no_optional->mount_point, "/");
  EXPECT_EQ(no_optional->major, 254u);

  auto several = split_mountinfo_line(
      "120 29 0:45 / /media/usb\\134stick rw shared:60 master:2 - vfat /dev/sdb1 rw,fmask=0022");
  ASSERT_TRUE(several);
  // \134 decodes to a single backslash.
  EXPECT_EQ(several->mount_point, "/media/usb\\stick");
  EXPECT_EQ(several->file_system, "vfat");

  // Rejected inputs are an empty line, a line with no separator, a non-numeric major number, and a
  // line ending after the file system type.
  for (const char* broken :
       {"", "36 35 98:0 /mnt1 /mnt rw", "36 35 x:0 / / rw - ext4 /dev/sda1 rw", "36 35 98:0 / / rw - ext4"}) {
    EXPECT_FALSE(split_mountinfo_line(broken)) << broken;
  }
}

TEST(Mountinfo, LabelEscapesOfUdev) {
  // decode_hex_escapes needs two hex digits after \x; a shorter escape is left as written.
  EXPECT_EQ(decode_hex_escapes("My\\x20Stick"), "My Stick");
  EXPECT_EQ(decode_hex_escapes("BACKUP"), "BACKUP");
  EXPECT_EQ(decode_hex_escapes("odd\\x2"), "odd\\x2");
  // Octal escapes need three digits: \011 becomes a tab, while \12 stays as written.
  EXPECT_EQ(decode_octal_escapes("a\\011b\\12"), "a\tb\\12");
}

TEST(Processors, OnlineListAndCpuinfoFrequencies) {
  // Ranges and single numbers separated by commas expand in order. A reversed range or a
  // non-number gives an empty list rather than a partial one.
  EXPECT_EQ(parse_cpu_list("0-3,6,8-9\n"), (std::vector<unsigned>{0, 1, 2, 3, 6, 8, 9}));
  EXPECT_EQ(parse_cpu_list("0\n"), (std::vector<unsigned>{0}));
  EXPECT_TRUE(parse_cpu_list("").empty());
  EXPECT_TRUE(parse_cpu_list("3-1").empty());
  EXPECT_TRUE(parse_cpu_list("zero").empty());

  const char* cpuinfo =
      "processor\t: 0\n"
      "vendor_id\t: GenuineIntel\n"
      "cpu MHz\t\t: 2096.816\n"
      "\n"
      "processor\t: 2\n"
      "cpu MHz\t\t: 3400.000\n"
      "\n";
  // Frequencies are indexed by processor number and truncated to whole MHz. A processor number
  // that is absent, 1 here, gets 0.
  EXPECT_EQ(parse_cpuinfo_mhz(cpuinfo), (std::vector<std::uint64_t>{2096, 0, 3400}));
}

TEST(OsRelease, VersionIdWithOrWithoutQuotes) {
  // The value may be double-quoted, single-quoted or bare. A missing VERSION_ID, or a key that
  // merely ends in it, gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", "12"},
      {"NAME=Fedora\nVERSION_ID=40\n", "40"},
      {"VERSION_ID='22.04'", "22.04"},
      {"NAME=\"Debian GNU/Linux\"\nID=debian\n", ""},  // testing and sid have no VERSION_ID
      {"XVERSION_ID=1\n", ""},
  };
  for (const auto& [text, version] : cases) EXPECT_EQ(parse_os_release(text), version) << text;
}

}  // namespace
}  // namespace qc
