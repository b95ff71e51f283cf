#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the sheet reader tests into this folder.

Run with Debian's own python3 (it has python3-openpyxl and python3-xlwt):
    /usr/bin/python3 tests/data/sheets/make_fixtures.py
The files are committed; run it again only to change them.
"""
import datetime
import os
import struct
import zipfile

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = ["姓名", "手机", "身份证", "生日", "登记时间", "金额", "备注", "VIP"]
ROWS = [
    ["张三", 13800138000, 110101199001011234, datetime.date(1990, 1, 15),
     datetime.datetime(2023, 5, 6, 14, 30, 5), 3.14, None, True],
    ["李四", 13912345678, "11010119900101123X", datetime.date(2000, 2, 29),
     datetime.datetime(2023, 5, 6, 0, 0, 0), 0.1, "两行\n备注", False],
    [None] * 8,
    ["王五", 15800001111, None, None, None, -2.5, None, None],
    ["赵六"],
]


def write_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "客户名单"
    sheet.append(HEADER)
    for row in ROWS:
        sheet.append(row)
    sheet["D6"] = datetime.date(2024, 12, 31)
    sheet["D6"].number_format = "mm-dd-yy"  # the built-in format 14
    other = book.create_sheet("It's 2024")
    other.append(["号码"])
    other.append([13700137000])
    book.create_sheet("空表")
    book.save(path)


def write_xlwt(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("客户名单")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    time_style = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS")
    for column, text in enumerate(HEADER):
        sheet.write(0, column, text)
    for r, row in enumerate(ROWS, start=1):
        for column, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                sheet.write(r, column, value, time_style)
            elif isinstance(value, datetime.date):
                sheet.write(r, column, value, date_style)
            else:
                sheet.write(r, column, value)
    sheet.write(5, 3, datetime.date(2024, 12, 31), xlwt.easyxf(num_format_str="M/D/YY"))
    other = book.add_sheet("It's 2024")
    other.write(0, 0, "号码")
    other.write(1, 0, 13700137000)
    book.add_sheet("空表")
    book.save(path)


# Date-time cells in every format: the value with its time of day when it
# has one, also under a format that shows the date alone.
DATE_ROWS = [
    ("日期格式带时间", datetime.datetime(2024, 5, 6, 14, 30, 5), "YYYY-MM-DD"),
    ("日期格式午夜", datetime.datetime(2024, 5, 6, 0, 0, 0), "YYYY-MM-DD"),
    ("日期时间格式", datetime.datetime(2023, 1, 2, 8, 9, 10), "YYYY-MM-DD HH:MM:SS"),
    ("日期时间格式午夜", datetime.datetime(2023, 1, 2, 0, 0, 0), "YYYY-MM-DD HH:MM:SS"),
    ("内置日期格式带时间", datetime.datetime(1999, 12, 31, 23, 59, 59), "M/D/YY"),
]


def write_dates_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "日期"
    sheet.append(["说明", "值"])
    for row, (text, value, number_format) in enumerate(DATE_ROWS, start=2):
        sheet.cell(row=row, column=1, value=text)
        cell = sheet.cell(row=row, column=2, value=value)
        cell.number_format = number_format.lower()
    book.save(path)


def write_dates_xlwt(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("日期")
    sheet.write(0, 0, "说明")
    sheet.write(0, 1, "值")
    for row, (text, value, number_format) in enumerate(DATE_ROWS, start=1):
        sheet.write(row, 0, text)
        sheet.write(row, 1, value, xlwt.easyxf(num_format_str=number_format))
    book.save(path)


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def root_rels(target):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="{target}"/>'
            '</Relationships>')


def workbook_rels(entries):
    items = "".join(f'<Relationship Id="{rid}" Type="{REL}/{kind}" Target="{target}"/>'
                    for rid, kind, target in entries)
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + items + '</Relationships>')


def workbook(sheets, date1904=False):
    items = "".join(f'<sheet name="{name}" sheetId="{i + 1}" r:id="{rid}"/>' for i, (name, rid) in enumerate(sheets))
    pr = '<workbookPr date1904="1"/>' if date1904 else '<workbookPr/>'
    return (f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            f'{pr}<sheets>{items}</sheets></workbook>')


def sheet(rows_xml, prolog=""):
    return (f'<?xml version="1.0" encoding="UTF-8"?>{prolog}<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
            f'<sheetData>{rows_xml}</sheetData></worksheet>')


STYLES = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{MAIN}">'
          '<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>'
          '<numFmt numFmtId="165" formatCode="[h]:mm:ss"/>'
          '<numFmt numFmtId="166" formatCode="&quot;¥&quot;#,##0.00;[Red]\\-&quot;¥&quot;#,##0.00"/></numFmts>'
          '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
          '<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="22"/><xf numFmtId="164"/>'
          '<xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="49"/></cellXfs></styleSheet>')

SHARED = (f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}" count="4" uniqueCount="4">'
          '<si><t>姓名</t></si>'
          '<si><r><rPr><b/></rPr><t>张</t></r><r><t xml:space="preserve">三 </t></r>'
          '<rPh sb="0" eb="1"><t>チョウ</t></rPh><phoneticPr fontId="1"/></si>'
          '<si><t>第一行_x000D_\n第二行</t></si>'
          '<si><t>a_x005F_x0041_b</t></si>'
          '</sst>')

HANDMADE_ROWS = (
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>号码</t></is></c>'
    '<c r="C1" t="inlineStr"><is><t>值</t></is></c></row>'
    '<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3"><v>1.3800138E10</v></c><c r="C3" t="b"><v>1</v></c>'
    '<c r="D3" t="e"><v>#DIV/0!</v></c><c r="E3" s="1"><v>45352.354166666664</v></c></row>'
    '<row r="4"><c r="A4" t="s"><v>2</v></c><c r="C4" t="str"><f>A1&amp;"x"</f><v>姓名x</v></c>'
    '<c r="E4" s="2"><v>45352</v></c><c r="F4" s="3"><v>1.5</v></c></row>'
    '<row><c t="s"><v>3</v></c><c><v>007</v></c><c t="d"><v>2024-03-01T08:30:00</v></c>'
    '<c s="4"><v>1234.5</v></c><c s="5" t="s"><v>1</v></c></row>'
    '<row r="7"><c r="C7" t="inlineStr"><is><r><t>富</t></r><r><t>文本</t></r>'
    '<rPh sb="0" eb="1"><t>フ</t></rPh></is></c></row>'
)


def write_zip(path, parts, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", compression) as archive:
        for name, data in parts:
            archive.writestr(name, data)


def write_handmade(path):
    # The workbook lies outside xl/, named by an absolute target; the sheets
    # by a relative one with "..", and one absolute.
    write_zip(path, [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", root_rels("/book/wb.xml")),
        ("book/wb.xml", workbook([("手工 数据", "rId2"), ("图表", "rId9"), ("第二张", "rId3")])),
        ("book/_rels/wb.xml.rels", workbook_rels([
            ("rId2", "worksheet", "../book/sheets/one.xml"),
            ("rId3", "worksheet", "/book/sheets/two.xml"),
            ("rId9", "chartsheet", "charts/c1.xml"),
            ("rId4", "sharedStrings", "strings.xml"),
            ("rId5", "styles", "styles.xml")])),
        ("book/sheets/one.xml", sheet(HANDMADE_ROWS)),
        ("book/sheets/two.xml", sheet('<row r="1"><c r="B1"><v>42</v></c></row>')),
        ("book/strings.xml", SHARED),
        ("book/styles.xml", STYLES),
    ])


def write_date1904(path):
    write_zip(path, [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", root_rels("xl/workbook.xml")),
        ("xl/workbook.xml", workbook([("Sheet1", "rId1")], date1904=True)),
        ("xl/_rels/workbook.xml.rels", workbook_rels([("rId1", "worksheet", "worksheets/sheet1.xml"),
                                                      ("rId2", "styles", "styles.xml")])),
        ("xl/worksheets/sheet1.xml", sheet('<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="2"><v>43830</v></c></row>')),
        ("xl/styles.xml", STYLES),
    ])


def simple_book(path, sheet_xml, extra=()):
    write_zip(path, [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", root_rels("xl/workbook.xml")),
        ("xl/workbook.xml", workbook([("Sheet1", "rId1")])),
        ("xl/_rels/workbook.xml.rels", workbook_rels([("rId1", "worksheet", "worksheets/sheet1.xml")])),
        ("xl/worksheets/sheet1.xml", sheet_xml),
    ] + list(extra))


def write_hostile():
    laughs = ('<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">'
              + "".join(f'<!ENTITY {chr(98 + i)} "{("&" + chr(97 + i) + ";") * 10}">' for i in range(8))
              + ']>')
    simple_book(os.path.join(HERE, "hostile-dtd.xlsx"),
                sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>&i;</t></is></c></row>', laughs))
    simple_book(os.path.join(HERE, "hostile-external-entity.xlsx"),
                sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>&e;</t></is></c></row>',
                      '<!DOCTYPE worksheet [<!ENTITY e SYSTEM "file:///etc/passwd">]>'))
    simple_book(os.path.join(HERE, "hostile-undeclared-entity.xlsx"),
                sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>&e;</t></is></c></row>'))

    # 24 MB of rows that deflate more than 300 to 1.
    row = '<row><c t="inlineStr"><is><t>bomb</t></is></c></row>'
    rows = row * (24 * 1024 * 1024 // len(row))
    bomb = os.path.join(HERE, "hostile-bomb.xlsx")
    simple_book(bomb, sheet(rows))

    # The same, with the sizes in the archive's headers claiming 1000 bytes.
    data = bytearray(open(bomb, "rb").read())
    with zipfile.ZipFile(bomb) as archive:
        info = archive.getinfo("xl/worksheets/sheet1.xml")
        real = info.file_size
    lie = struct.pack("<I", 1000)
    needle = struct.pack("<I", real)
    start = 0
    while True:
        at = data.find(needle, start)
        if at < 0:
            break
        data[at:at + 4] = lie
        start = at + 4
    open(os.path.join(HERE, "hostile-lying-bomb.xlsx"), "wb").write(bytes(data))

    # A sheet that references shared strings that do not exist.
    simple_book(os.path.join(HERE, "hostile-bad-string.xlsx"),
                sheet('<row r="1"><c r="A1" t="s"><v>99999999</v></c></row>'))
    # Columns beyond XFD.
    simple_book(os.path.join(HERE, "hostile-wide-ref.xlsx"),
                sheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'))
    # No workbook part at all.
    write_zip(os.path.join(HERE, "hostile-no-workbook.xlsx"), [("readme.txt", "just a zip")])
    write_hostile_structure()

    # A few kilobytes whose worksheets each declare the whole 65 536 x 256 range,
    # once as xlwt saves it and once with the workbook stream in the mini stream.
    book = xlwt.Workbook()
    for i in range(8):
        book.add_sheet(f"S{i}").write(0, 0, "x")
    stream = huge_ranges(book.get_biff_data())
    book.save(os.path.join(HERE, "hostile-huge-ranges.xls"))
    data = open(os.path.join(HERE, "hostile-huge-ranges.xls"), "rb").read()
    open(os.path.join(HERE, "hostile-huge-ranges.xls"), "wb").write(huge_ranges(data))
    assert len(stream) < 4096
    open(os.path.join(HERE, "hostile-huge-ranges-mini.xls"), "wb").write(compound_file_with_mini_stream(stream))


def write_hostile_structure():
    # End-of-cell tags without their start (closing other elements: nesting
    # is counted, not matched by name), and a value outside any cell: none of
    # them is a cell.
    simple_book(os.path.join(HERE, "hostile-orphan-ends.xlsx"),
                sheet('<row r="1"><c r="A1" t="inlineStr"><is><t>abc</t></is></c>' + '<x>' * 2000 + '</c>' * 2000
                      + '<v>zz</v></row><row r="2"><x></c><c r="B2"><v>7</v></c><x></c></row>'))
    # A workbook part nested 1000 elements deep (stored: it deflates too well
    # to pass as anything but a zip bomb).
    write_zip(os.path.join(HERE, "hostile-deep-workbook.xlsx"), [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", root_rels("xl/workbook.xml")),
        ("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}">'
         + '<a>' * 1000 + '</a>' * 1000 + '</workbook>'),
    ], zipfile.ZIP_STORED)


def write_xls_formulas(path):
    """Formula cells with the results a spreadsheet caches in them (xlwt saves
    none, so they are set here), and boolean cells. The workbook stream is
    small enough for the mini stream, so any record can be inserted."""
    book = xlwt.Workbook()
    sheet = book.add_sheet("公式")
    for column, text in enumerate(["号码", "文本", "真假", "错误", "否", "日期"]):
        sheet.write(0, column, text)
    sheet.write(1, 0, xlwt.Formula("13800000000+138000"))
    sheet.write(1, 1, xlwt.Formula('"张"&"三"'))
    sheet.write(1, 2, True)
    sheet.write(1, 3, xlwt.Formula("NA()"))
    sheet.write(1, 4, xlwt.Formula("1>2"))
    sheet.write(1, 5, xlwt.Formula("DATE(2024,3,1)+0.5"), xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM"))
    special = lambda kind, value: struct.pack("<BBBBHH", kind, 0, value, 0, 0, 0xFFFF)
    results = {0: struct.pack("<d", 13800138000.0), 1: special(0, 0), 3: special(2, 0x2A), 4: special(1, 0),
               5: struct.pack("<d", 45352.5)}
    stream = bytearray(book.get_biff_data())
    out = bytearray()
    at = 0
    while at < len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        record = bytearray(stream[at:at + 4 + length])
        at += 4 + length
        if kind == 0x0006:
            row, column = struct.unpack_from("<HH", record, 4)
            if row == 1 and column in results:
                record[10:18] = results[column]
        out += record
        if kind == 0x0006 and row == 1 and column == 1:
            text = "张三".encode("utf-16-le")
            body = struct.pack("<HB", 2, 1) + text
            out += struct.pack("<HH", 0x0207, len(body)) + body
    assert len(out) < 4096
    open(path, "wb").write(compound_file_with_mini_stream(bytes(out)))


def write_encrypted(path):
    """A workbook stream as an encrypted workbook has it: a FILEPASS record
    after the first BOF, and the bodies of the records after it scrambled
    (here every DIMENSIONS record claims the largest range it can)."""
    book = xlwt.Workbook()
    for i in range(3):
        book.add_sheet(f"S{i}").write(0, 0, "x")
    stream = bytearray(book.get_biff_data())
    filepass = struct.pack("<HHH", 0x002F, 54, 1) + bytes(range(7, 7 + 52))
    first = 4 + struct.unpack_from("<H", stream, 2)[0]
    stream = stream[:first] + filepass + stream[first:]
    at = 0
    while at < len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        if kind == 0x0085:  # BOUNDSHEET: the sheets moved by the inserted record
            struct.pack_into("<I", stream, at + 4, struct.unpack_from("<I", stream, at + 4)[0] + len(filepass))
        elif kind == 0x0200:
            stream[at + 4:at + 4 + length] = b"\xFF" * length
        at += 4 + length
    open(path, "wb").write(compound_file_with_mini_stream(bytes(stream)))


def huge_ranges(data):
    """Every DIMENSIONS record (BIFF8) of the bytes made to claim 65 536 rows and 256 columns."""
    data = bytearray(data)
    dimensions = struct.pack("<HH", 0x0200, 14)
    at = data.find(dimensions)
    while at >= 0:
        data[at + 4:at + 18] = struct.pack("<IIHHH", 0, 65536, 0, 256, 0)
        at = data.find(dimensions, at + 18)
    return bytes(data)


def compound_file_with_mini_stream(stream):
    """An OLE compound file (512-byte sectors) holding one "Workbook" stream of
    fewer than 4096 bytes, which therefore lives in the mini stream: sector 0
    the allocation table, 1 the directory, 2 the mini allocation table, 3.. the
    mini stream."""
    free, end, fat_sector = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
    mini = stream + b"\0" * (-len(stream) % 64)
    container = mini + b"\0" * (-len(mini) % 512)
    sectors = len(container) // 512
    fat = [fat_sector, end, end] + [4 + i for i in range(sectors - 1)] + [end]
    fat += [free] * (128 - len(fat))
    minifat = [i + 1 for i in range(len(mini) // 64 - 1)] + [end]
    minifat += [free] * (128 - len(minifat))

    def entry(name, kind, child, start, size):
        utf16 = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (utf16.ljust(64, b"\0") + struct.pack("<HBBIII", len(utf16), kind, 1, free, free, child)
                + b"\0" * 36 + struct.pack("<IQ", start, size))

    directory = (entry("Root Entry", 5, 1, 3, len(mini)) + entry("Workbook", 2, free, 0, len(stream))
                 + entry("", 0, free, 0, 0) * 2)
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 2, 1, end, 0)
              + struct.pack("<I", 0) + struct.pack("<I", free) * 108)
    return header + struct.pack("<128I", *fat) + directory + struct.pack("<128I", *minifat) + container

if __name__ == "__main__":
    write_openpyxl(os.path.join(HERE, "contacts-openpyxl.xlsx"))
    write_xlwt(os.path.join(HERE, "contacts-xlwt.xls"))
    write_xls_formulas(os.path.join(HERE, "formulas-xlwt.xls"))
    write_encrypted(os.path.join(HERE, "hostile-encrypted.xls"))
    write_handmade(os.path.join(HERE, "handmade.xlsx"))
    write_date1904(os.path.join(HERE, "date1904.xlsx"))
    write_dates_openpyxl(os.path.join(HERE, "dates-openpyxl.xlsx"))
    write_dates_xlwt(os.path.join(HERE, "dates-xlwt.xls"))
    write_hostile()
