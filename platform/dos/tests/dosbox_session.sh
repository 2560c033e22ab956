# Runs BBSAD.EXE in DOSBox, for the DOS program's test and its frame-rate
# measurement. Source it, then call the functions inside one X session
# (xvfb-run); each leaves its files in $work.
#
#   dosbox_prepare WORK BBSAD.EXE   a C: drive, captures folder and home in WORK
#   dosbox_start MACHINE CYCLES     DOSBox runs RUN.BAT, which runs BBSAD.EXE
#   dosbox_wait_for_program         until the window title names BBSAD
#   dosbox_capture                  Ctrl+F5; prints the new PNG's path
#   dosbox_press_escape             keydown, 150 ms, keyup
#   dosbox_wait_for_exit SECONDS    until DOSBox has exited
#   dosbox_return_code              what RUN.BAT recorded: 0, 1 or "other"
#
# DOSBox's own exit status is 0 even when it fails, so the batch file writes
# the program's ERRORLEVEL to the C: drive instead.

dosbox_prepare() {
  work=$1
  mkdir -p "$work/c" "$work/captures" "$work/home"
  cp "$2" "$work/c/BBSAD.EXE"
  printf '%s\r\n' '@ECHO OFF' 'BBSAD.EXE > OUT.TXT' \
    'IF ERRORLEVEL 2 GOTO other' 'IF ERRORLEVEL 1 GOTO one' 'ECHO 0> RC.TXT' 'GOTO done' \
    ':one' 'ECHO 1> RC.TXT' 'GOTO done' ':other' 'ECHO other> RC.TXT' ':done' > "$work/c/RUN.BAT"
}

dosbox_start() {
  local machine=$1 cycles=$2
  rm -f "$work/c/RC.TXT" "$work/c/OUT.TXT"
  cat > "$work/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
autolock=false
[dosbox]
machine=$machine
captures=$work/captures
memsize=16
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=fixed $cycles
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
[autoexec]
mount c "$work/c"
c:
call RUN.BAT
exit
CONF
  HOME=$work/home SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    dosbox -conf "$work/dosbox.conf" > "$work/dosbox.log" 2>&1 &
  dosbox_pid=$!
}

dosbox_window() {
  xdotool search --onlyvisible --name '^DOSBox' 2>/dev/null | head -1
}

# The title shows the running program's name once DOS has started it.
dosbox_wait_for_program() {
  local id
  for _ in $(seq 100); do
    id=$(dosbox_window)
    if [ -n "$id" ] && [[ "$(xdotool getwindowname "$id")" == *BBSAD* ]]; then
      xdotool windowfocus "$id" 2>/dev/null
      return 0
    fi
    sleep 0.1
  done
  return 1
}

dosbox_capture() {
  local before after
  before=$(ls "$work/captures" | wc -l)
  xdotool keydown ctrl keydown F5
  sleep 0.1
  xdotool keyup F5 keyup ctrl
  for _ in $(seq 50); do
    after=$(ls "$work/captures" | wc -l)
    if [ "$after" -gt "$before" ]; then
      sleep 0.2   # the PNG is written in one go, but let DOSBox close it
      ls -t "$work/captures"/*.png | head -1
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A tap with no length can fall between two reads of port 60h: hold it.
dosbox_press_escape() {
  xdotool keydown Escape
  sleep 0.15
  xdotool keyup Escape
}

dosbox_wait_for_exit() {
  local tenths=$(($1 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$dosbox_pid" 2>/dev/null || { wait "$dosbox_pid"; return 0; }
    sleep 0.1
  done
  kill "$dosbox_pid" 2>/dev/null
  wait "$dosbox_pid"
  return 1
}

dosbox_return_code() {
  tr -d '\r\n ' < "$work/c/RC.TXT" 2>/dev/null || echo "none recorded"
}
