# shellcheck shell=bash
# Command-line handling shared by the scripts, sourced by each: a script defines usage() and
# calls parse_args before it does anything else, so that --help and a wrong command line never
# install, build or write a file.
#
#   parse_args "OPTION..." MAX_POSITIONAL "$@"
#
# OPTION... are the flags the script takes besides -h/--help (space-separated, may be empty);
# MAX_POSITIONAL is how many other words it takes ("any" for no limit). An unknown or repeated
# option or too many words print what is wrong and the usage on standard error and exit 2, even
# beside --help: a wrong command line is never taken as a question. Otherwise -h or --help
# prints the usage on standard output and exits 0. Words after "--" are never options.
# Afterwards OPTIONS holds each flag given (OPTIONS[--run]=1) and POSITIONAL the other words.

declare -A OPTIONS=()
POSITIONAL=()

usage_error() {
  echo "$(basename "$0"): $1" >&2
  usage >&2
  exit 2
}

parse_args() {
  local accepted=" $1 " max=$2 word help=0
  shift 2
  while (($#)); do
    word=$1
    shift
    case $word in
      -h | --help) help=1 ;;
      --) POSITIONAL+=("$@"); break ;;
      -?*)
        [[ $accepted == *" $word "* ]] || usage_error "unknown option $word"
        [[ -z ${OPTIONS[$word]:-} ]] || usage_error "$word given twice"
        OPTIONS[$word]=1
        ;;
      *) POSITIONAL+=("$word") ;;
    esac
  done
  if [[ $max != any ]] && ((${#POSITIONAL[@]} > max)); then
    usage_error "unexpected argument ${POSITIONAL[max]}"
  fi
  if ((help)); then
    usage
    exit 0
  fi
}
