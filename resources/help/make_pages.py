#!/usr/bin/env python3
"""Writes the manual's HTML pages into the folder given.

The build runs it (into help/ beside the program) whenever a text changes, and installs what it
wrote. Topic pages come from topics.py, the page of each menu command from commands.py.
Usage: make_pages.py FOLDER
"""
import html
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commands import MENUS  # noqa: E402
from topics import TOPICS, CONTENTS  # noqa: E402

STYLE = """<style>
body { font-family: sans-serif; margin: 12px; }
h1 { font-size: 150%; } h2 { font-size: 120%; margin-top: 18px; }
table { border-collapse: collapse; } td, th { border: 1px solid #bbb; padding: 3px 6px; vertical-align: top; }
p.nav { font-size: 90%; }
kbd { font-family: monospace; font-weight: bold; }
</style>"""


def page(title, body, up=None):
    nav = '<p class="nav"><a href="index.html">Contents</a>'
    if up:
        nav += f' &gt; <a href="{up[0]}">{html.escape(up[1])}</a>'
    nav += "</p>"
    return (f"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{html.escape(title)}</title>{STYLE}</head>\n"
            f"<body>\n{nav}\n<h1>{html.escape(title)}</h1>\n{body}\n</body></html>\n")


def menu_text(text):
    """The item as the menu shows it: no mnemonic mark, the key after the tab."""
    name, _, key = text.partition("\t")
    return name.replace("&", "").strip(), key.strip()


def command_file(command):
    return f"cmd-{command}.html"


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pages.py FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (title, body) in TOPICS.items():
        write(folder, name, page(title, body))
    menu_list = []
    for menu_file, menu_title, intro, items in MENUS:
        rows = []
        for command, text, body in items:
            name, key = menu_text(text)
            rows.append(f'<tr><td><a href="{command_file(command)}">{html.escape(name)}</a></td>'
                        f'<td>{html.escape(key)}</td></tr>')
            key_line = f"<p>Key: <kbd>{html.escape(key)}</kbd></p>" if key else ""
            where = f"<p>Menu: {html.escape(menu_title)} &gt; {html.escape(name)}</p>"
            write(folder, command_file(command), page(name, where + key_line + body, (menu_file, menu_title)))
        write(folder, menu_file, page(menu_title, f"<p>{intro}</p>\n<table><tr><th>Command</th><th>Key</th></tr>"
                                      + "\n".join(rows) + "</table>"))
        menu_list.append(f'<li><a href="{menu_file}">{html.escape(menu_title)}</a></li>')
    body = CONTENTS.replace("@MENUS@", "<ul>" + "\n".join(menu_list) + "</ul>")
    write(folder, "index.html", page("Velmora Help", body))


if __name__ == "__main__":
    main()
