#!/usr/bin/env python3
"""Measures the tool's proposals against a sheet of the keys and relationships
each exam states (the archive's keys.tsv): runs `vornal --javaslat` on every
set named there and compares the keys and relationships its script holds.

  tools/measure_proposals.py VORNAL ARCHIVE [--list]
  tools/measure_proposals.py VORNAL FOLDER --all

A generated key (a key field the source file does not have) matches the
sheet's "-"; where the sheet adds an identifier ("-") to a table whose
proposed key is made of the fields of two or more proposed relationships
(a link table's references), the key counts as sound. Names are compared in
lower case, a key's fields as a set. With --all, every set (subfolder) of
FOLDER is run and every key and relationship proposed is listed, no sheet
needed.
The sheet is a measuring stick for the proposals only: the tool never reads it.
"""
import csv, os, re, subprocess, sys, tempfile


def header_fields(path):
    data = open(path, 'rb').read()
    for enc in ('utf-8-sig', 'cp1250'):
        try:
            text = data.decode(enc)
            break
        except UnicodeDecodeError:
            continue
    first = text.splitlines()[0] if text else ''
    sep = '\t' if '\t' in first else ';'
    return {f.strip().strip('"').lower() for f in first.split(sep)}


def run_set(vornal, folder):
    folder = os.path.abspath(folder)
    with tempfile.TemporaryDirectory() as tmp:
        headers = {}
        for name in os.listdir(folder):
            link = name[:-4] + '.txt' if name.endswith('.TXT') else name
            os.symlink(os.path.join(folder, name), os.path.join(tmp, link))
            if link.endswith('.txt'):
                headers[link[:-4].lower()] = header_fields(os.path.join(folder, name))
        try:
            run = subprocess.run([vornal, '--javaslat'], input=b'm\n' + tmp.encode() + b'\nn\n',
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600,
                                 env=dict(os.environ, TERM='dumb', DISPLAY='', WAYLAND_DISPLAY=''))
        except subprocess.TimeoutExpired:
            return None, None, 'timeout'
        path = os.path.join(tmp, 'm.sql')
        if not os.path.exists(path):
            return None, None, 'no script: ' + run.stdout.decode(errors='replace')[-300:]
        lines = open(path, encoding='utf-8', errors='replace').read().splitlines()
    keys, rels = {}, set()
    table = None
    for line in lines:
        m = re.match(r'ALTER TABLE `([^`]*)`', line)
        if m:
            table = m.group(1).lower()
            continue
        m = re.match(r'ADD PRIMARY KEY \((.*)\);', line)
        if m and table is not None:
            fields = [f.strip('`').lower() for f in m.group(1).split(',')]
            if len(fields) == 1 and fields[0].strip('"') not in headers.get(table, {fields[0].strip('"')}):
                keys[table] = '-'
            else:
                keys[table] = ','.join(sorted(fields))
            continue
        m = re.match(r'ADD CONSTRAINT `[^`]*` FOREIGN KEY \(`([^`]*)`\) REFERENCES `([^`]*)` \(`([^`]*)`\);', line)
        if m and table is not None:
            rels.add((table, m.group(1).lower(), m.group(2).lower(), m.group(3).lower()))
    return keys, rels, None


def list_all(vornal, root):
    for s in sorted(os.listdir(root)):
        folder = os.path.join(root, s)
        if not os.path.isdir(folder):
            continue
        keys, rels, err = run_set(vornal, folder)
        if err:
            print(f'{s}: {err}')
            continue
        for t in sorted(keys):
            print(f'{s}: key {t}: {keys[t]}')
        for r in sorted(rels):
            print(f'{s}: rel {r[0]}.{r[1]} -> {r[2]}.{r[3]}')


def link_key(key, table, rels):
    fields = key.split(',')
    referring = {r[1] for r in rels if r[0] == table}
    return len(fields) >= 2 and all(f in referring for f in fields)


def main():
    vornal, archive = sys.argv[1], sys.argv[2]
    if '--all' in sys.argv:
        list_all(vornal, archive)
        return
    listing = '--list' in sys.argv
    sheet_keys, sheet_rels = {}, {}
    with open(os.path.join(archive, 'keys.tsv'), encoding='utf-8') as f:
        for row in csv.DictReader(f, delimiter='\t', quoting=csv.QUOTE_NONE):
            s, t = row['set'], row['table'].lower()
            if row['kind'] == 'key':
                v = row['fields'].lower()
                sheet_keys.setdefault(s, {})[t] = v if v == '-' else ','.join(sorted(v.split(',')))
            else:
                fk, target = row['fields'].lower().split('->')
                pt, pk = target.split('.')
                sheet_rels.setdefault(s, set()).add((t, fk, pt, pk))
    k_right = k_sound = k_wrong = k_missed = 0
    r_right = r_wrong = r_missed = 0
    notes = []
    for s in sorted(set(sheet_keys) | set(sheet_rels)):
        keys, rels, err = run_set(vornal, os.path.join(archive, s))
        if err:
            notes.append(f'{s}: {err}')
            keys, rels = {}, set()
        for t, want in sheet_keys.get(s, {}).items():
            got = keys.get(t)
            if got == want:
                k_right += 1
            elif want == '-' and got is not None and link_key(got, t, rels):
                k_sound += 1
                notes.append(f'{s}: key {t}: {got}, sheet {want} (sound)')
            elif got is None:
                k_missed += 1
                notes.append(f'{s}: key {t}: none, sheet {want}')
            else:
                k_wrong += 1
                notes.append(f'{s}: key {t}: {got}, sheet {want}')
        want_rels = sheet_rels.get(s, set())
        for r in sorted(rels | want_rels):
            text = f'{r[0]}.{r[1]} -> {r[2]}.{r[3]}'
            if r in rels and r in want_rels:
                r_right += 1
            elif r in rels:
                r_wrong += 1
                notes.append(f'{s}: rel wrong {text}')
            else:
                r_missed += 1
                notes.append(f'{s}: rel missed {text}')
    if listing:
        print('\n'.join(notes))
    total_k = k_right + k_sound + k_wrong + k_missed
    total_r = r_right + r_missed
    print(f'keys: {k_right} of {total_k} as the sheet, {k_sound} sound, {k_wrong} wrong, '
          f'{k_missed} none')
    print(f'relationships: {r_right} of {total_r} right, {r_missed} missed, {r_wrong} wrong')


if __name__ == '__main__':
    main()
